// The pen screens of the other feeding systems on the pen-screen window:
// Big Dutchman ("BigDuSti.dat") and DM6000 ("DM6000.dat") with the previous
// and next pen buttons, Funki, Pellon and Schauer without them. Each runs in
// list mode from the barn buttons, or on one pen (PenScreenMode < 0) from
// the sow card. Each shows its barn button's caption as its title.
#pragma once

#include "handheld/feeding/ui/pen_screen_dialog.h"

namespace veltrano::trugo {

class BigDutchmanPenDialog : public PenScreenDialog {
 public:
  explicit BigDutchmanPenDialog(DataFileSet& files, QWidget* parent = nullptr) : PenScreenDialog(files, parent) {}

 protected:
  std::unique_ptr<PenScreenTable> CreateTable() override;
  std::string ScreenTitle() override;
};

class DM6000PenDialog : public PenScreenDialog {
 public:
  explicit DM6000PenDialog(DataFileSet& files, QWidget* parent = nullptr) : PenScreenDialog(files, parent) {}

  // The curve pick list of the buffered pen's "Kurve" or "Rep." field: the
  // chosen number is stored with its dirty bit, written and shown.
  void PickCurve(int field);

 protected:
  std::unique_ptr<PenScreenTable> CreateTable() override;
  std::string ScreenTitle() override;
  void OnPenAction(PenAction action) override;
};

class FunkiPenDialog : public PenScreenDialog {
 public:
  explicit FunkiPenDialog(DataFileSet& files, QWidget* parent = nullptr) : PenScreenDialog(files, parent) {}

 protected:
  std::unique_ptr<PenScreenTable> CreateTable() override;
  std::string ScreenTitle() override;
  bool HasPenButtons() const override { return false; }
};

class PellonPenDialog : public PenScreenDialog {
 public:
  explicit PellonPenDialog(DataFileSet& files, QWidget* parent = nullptr) : PenScreenDialog(files, parent) {}

 protected:
  std::unique_ptr<PenScreenTable> CreateTable() override;
  std::string ScreenTitle() override;
  bool HasPenButtons() const override { return false; }
};

class SchauerPenDialog : public PenScreenDialog {
 public:
  explicit SchauerPenDialog(DataFileSet& files, QWidget* parent = nullptr) : PenScreenDialog(files, parent) {}

  // The label with "Mix" and "Kurve" numbered: 1 for an even descriptor
  // number, 2 for an odd one.
  static std::string FieldLabel(int field, int label_row);

 protected:
  std::unique_ptr<PenScreenTable> CreateTable() override;
  std::string ScreenTitle() override;
  bool HasPenButtons() const override { return false; }
};

// Runs the pen screen of a pen barn kind (-1 Funki, -2 Big Dutchman, -3
// Schauer, -4 Pellon, -5 DM6000) with PenScreenMode and PenScreenPen as
// they are; false for another kind.
bool RunMakerPenScreen(int16_t kind, DataFileSet& files, QWidget* parent);

}  // namespace veltrano::trugo
