/*
 * Defines the 64 texts in number order. HentTekst and the dialer index this array directly, so a
 * text's position is its number. Callers glue some texts to other strings, so spaces at the ends
 * are part of the text.
 */
#include "textlib/text_table.h"

namespace veltrano::textlib {

// Each slot must hold a non-null string, since HentTekst calls strlen on whatever the index
// selects. Duplicates such as 47 and 48, or 10, 54 and 57, each keep their own slot, so merging
// them would renumber every later text. Slot 46 is the out-of-range answer. Texts 38 and 41 take
// two %d values and 39 and 42 take one. Prefixes like 8, 62 and 63 end in a space. The test table
// spells out the same texts, so any edit here must be made there too.
const std::array<const char*, kTextCount> kEnglishTexts = {
    "Error",                                 // 0
    "Done",                                  // 1
    "Downloading from ",                     // 2
    "Logging in",                            // 3
    "Logged on",                             // 4
    "Connecting",                            // 5
    "Resolving host",                        // 6
    "Host resovled",                         // 7
    "Connected to ",                         // 8
    "Disconnecting",                         // 9
    "Disconnected",                          // 10
    "Error : ",                              // 11
    "Uploading to ",                         // 12
    "FTP Session",                           // 13
    "From :",                                // 14
    "To :",                                  // 15
    "Disconnect",                            // 16
    "Error connecting",                      // 17
    "Username/password not valid",           // 18
    "ChangeDir failure",                     // 19
    "MakeDir failure",                       // 20
    "Delete failure",                        // 21
    "RemoveDir failure",                     // 22
    "List failure",                          // 23
    "Rename failure",                        // 24
    "UploadRestore failure",                 // 25
    "DownloadRestore failure",               // 26
    "Download failure",                      // 27
    "Upload failure",                        // 28
    "UploadAppend failure",                  // 29
    "ReInit failure",                        // 30
    "Allocate failure",                      // 31
    "NList failure",                         // 32
    "DoCommand failure",                     // 33
    "Unrecognized command failed.",          // 34
    "Could not resolve host",                // 35
    "Transaktion started",                   // 36
    "Transaktion finnished",                 // 37
    "%d from %d bytes recieved",             // 38
    "%d bytes recieved",                     // 39
    "the server",                            // 40
    "%d of %d bytes has been sent",          // 41
    "%d bytes has been sent",                // 42
    "Mail delivered",                        // 43
    "No reply, try again?",                  // 44
    "Error connecting through modem",        // 45
    "dll load error, index out of range",    // 46
    "Connection failed",                     // 47
    "Connection failed",                     // 48
    "Connect",                               // 49
    "Choose a connection",                   // 50
    "Unable to load RASAPI32.DLL.",          // 51
    "Connecting",                            // 52
    "Excisting connection is used...",       // 53
    "Disconnected",                          // 54
    "Connected ",                            // 55
    "Error loading RAS functions",           // 56
    "Disconnected",                          // 57
    "No connection to www",                  // 58
    "Connection established by another application",  // 59
    "The connection is possibly used by another application,\ndisconnect anyway?",  // 60
    "Existing connection found:",            // 61
    "Device type: ",                         // 62
    "Device name: ",                         // 63
};

}  // namespace veltrano::textlib
