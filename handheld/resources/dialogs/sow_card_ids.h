// Control ids, commands and timers of the sow card (template 130) and the
// unknown-transponder dialog (template 110), shared by the screens and their
// tests.
#pragma once

namespace veltrano::trugo::sow_card_ids {

// Template 130.
inline constexpr int kPenOrder = 1000;       // check box: step through the sows in pen order
inline constexpr int kEventGrid = 1002;      // the page grid
inline constexpr int kEditorGrid = 1003;     // the field editor, hidden unless editing
inline constexpr int kSowNumber = 1004;
inline constexpr int kEntry = 1005;
inline constexpr int kSowSpin = 1006;
inline constexpr int kStatsGrid = 1008;
inline constexpr int kPen = 1009;
inline constexpr int kRemoval = 1010;
inline constexpr int kBreed = 1019;
inline constexpr int kPenChanged = 1068;     // button "Sti ændret", shown for a moment
inline constexpr int kSowNumberLabel = 1101;
inline constexpr int kPenLabel = 1102;
inline constexpr int kFarmLabel = 1103;      // farm number or "Race"
inline constexpr int kEntryLabel = 1104;     // index or "Indgang"
inline constexpr int kRemovalLabel = 1105;

// Commands.
inline constexpr int kCmdReader = 32771;
inline constexpr int kCmdDelete = 32799;
inline constexpr int kCmdRegister = 32800;
inline constexpr int kCmdPageMenu = 32860;
inline constexpr int kCmdShowPage = 32871;  // internal: the page is built again after an edit
inline constexpr int kCmdFillEditor = 32872;  // internal: the field editor's values are shown again after an edit

// Timers (one-shot).
inline constexpr unsigned kTimerHidePenButton = 12342;
inline constexpr unsigned kTimerPenScreen = 12343;
inline constexpr unsigned kTimerRecomputeAll = 12344;
inline constexpr unsigned kTimerDm5020PenScreen = 12346;
inline constexpr unsigned kTimerScrollToEnd = 12347;
inline constexpr unsigned kTimerFunkiPenScreen = 12348;

// Template 110.
inline constexpr int kNtTransponder = 1004;  // the read tag, read-only
inline constexpr int kNtNumber = 1005;       // the typed sow number
inline constexpr int kNtApply = 1013;        // "Skift transponder" / "Opret ny so", hidden until a number
inline constexpr int kNtMessage = 1101;      // "Transponder %s findes ikke"
inline constexpr int kNtTransponderLabel = 1102;
inline constexpr int kNtNumberLabel = 1103;

}  // namespace veltrano::trugo::sow_card_ids
