// The language in force: the texts' column and the code page the grids show
// and take their 8-bit cell texts with. Set at start-up, after every
// re-opening of the data files and after the language choice.
#pragma once

namespace veltrano::trugo {

// Sets the text column (`::veltrano::trugo::LanguageIndex`) and the grids' text code
// page to that of the column. UI thread only.
void UseLanguage(int language_index);

}  // namespace veltrano::trugo
