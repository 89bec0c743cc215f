// The one export of a text library: HentTekst(index, buffer, length).
// Every language library has this shape; the transfer server binds the
// export by name at run time.
#pragma once

#include <cstdint>

extern "C" {

// Copies text number `index` into `buffer` and returns how many characters
// of the text were placed there.
// - Only the low 16 bits of `index` count, read as a signed number; a number
//   outside 0-63 selects text 46.
// - `length` <= 0: nothing is written, the answer is 0.
// - Otherwise strncpy rules: a shorter text is followed by zero bytes up to
//   exactly `length` bytes; a text of `length` characters or more is cut to
//   `length` characters with no terminator.
// REQUIRES: buffer has room for `length` bytes. The caller owns it.
__attribute__((visibility("default"))) int32_t HentTekst(int32_t index, char* buffer, int32_t length);

// The signature a caller resolves with dlsym.
typedef int32_t (*HentTekstFunc)(int32_t, char*, int32_t);
}
