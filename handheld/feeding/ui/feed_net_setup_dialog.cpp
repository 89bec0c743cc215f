/*
 * Binds FeedNetSetupModel to the template's controls. OnInitDialog hides what the barn type does
 * not use, loads the stored node settings and own addresses into the model, and copies the model's
 * values into the members that DoDataExchange moves to and from the controls. Each handler first
 * validates the controls with UpdateData(true), copies the members into the model and lets the
 * model decide. Where the model changed values, the handler writes them back with
 * UpdateData(false). SetMode must precede DoModal, because it replaces the type-0 model built by
 * the constructor.
 */
#include "handheld/feeding/ui/feed_net_setup_dialog.h"

#include <QComboBox>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/sync/own_addresses.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/ui/soft_input_panel.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {

QString Dotted(const Ipv4Octets& o) { return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]); }

}  // namespace

// A type-0 model shows neither thresholds nor options until SetMode replaces it.
FeedNetSetupDialog::FeedNetSetupDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kFeedNetSetupTemplate), parent),
      files_(files),
      model_(std::make_unique<FeedNetSetupModel>(0, "", files.settings())) {}

void FeedNetSetupDialog::SetMode(int16_t type, std::string kind_name) {
  model_ = std::make_unique<FeedNetSetupModel>(type, std::move(kind_name), files_.settings());
}

bool FeedNetSetupDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // Only transponder barns (type 4000) show the thresholds; their captions come from text tables 2
  // and 6.
  if (model_->shows_thresholds()) {
    SetDlgItemText(ids::kThresholdGroup, QString::fromStdString(TableTextUtf8(2, 36)));
    SetDlgItemText(ids::kCurrentLabel, QString::fromStdString(TableTextUtf8(2, 37)));
    SetDlgItemText(ids::kDayChangeLabel, QString::fromStdString(TableTextUtf8(2, 38)));
    SetDlgItemText(ids::kRestFeedLabel, QString::fromStdString(TableTextUtf8(6, 80)));
  } else {
    for (int id : {ids::kThresholdGroup, ids::kCurrentLabel, ids::kDayChangeLabel, ids::kRestFeedLabel,
                   ids::kCurrentLimit, ids::kDayChangeLimit}) {
      ShowControl(id, false);
    }
  }
  if (!model_->shows_options()) {
    ShowControl(ids::kBoldFont, false);
    ShowControl(ids::kPenHalves, false);
  }
  // The stored node settings must load before SetOwnAddresses. The proposal is applied only while
  // the fourth octet is still 0, so a stored address survives.
  model_->LoadNodeSettings(registry::Registry(files_.root().RegistryFile()));
  model_->SetOwnAddresses(sync::OwnAddresses());
  if (QComboBox* combo = Combo(ids::kOwnAddresses)) {
    combo->clear();
    for (const Ipv4Octets& own : model_->own_addresses()) combo->addItem(Dotted(own));
    // The index is -1 when no own address starts with 168 or 172, which leaves the combo without a
    // selection.
    combo->setCurrentIndex(model_->preselected());
  }
  own_ = model_->preselected();
  for (size_t k = 0; k < 4; ++k) octets_[k] = model_->octets[k];
  node_ = model_->node;
  current_ = QString::fromStdString(model_->current_limit);
  day_change_ = QString::fromStdString(model_->day_change_limit);
  bold_ = model_->bold_font ? 1 : 0;
  halves_ = model_->pen_halves ? 1 : 0;
  UpdateData(false);
  ui::SoftInputPanel::Raise(this);
  return true;
}

void FeedNetSetupDialog::DoDataExchange(ui::DataExchange& dx) {
  for (size_t k = 0; k < 4; ++k) {
    ui::DDX_Text(dx, ids::kOctets[k], octets_[k]);
    // Each octet is checked against 0..255 and the node against 0..kMaxNodeNumber on reading. A
    // failed check makes UpdateData(true) return false, and the handlers then stop.
    ui::DDV_MinMaxInt(dx, octets_[k], 0, 255);
  }
  ui::DDX_Text(dx, ids::kNode, node_);
  ui::DDV_MinMaxInt(dx, node_, 0, kMaxNodeNumber);
  ui::DDX_Text(dx, ids::kCurrentLimit, current_);
  ui::DDX_Text(dx, ids::kDayChangeLimit, day_change_);
  ui::DDX_Check(dx, ids::kBoldFont, bold_);
  ui::DDX_Check(dx, ids::kPenHalves, halves_);
}

bool FeedNetSetupDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kOwnAddresses && code == ui::CBN_SELCHANGE) {
    if (!UpdateData(true)) return true;
    // The typed values go into the model first, so ChooseOwnAddress keeps the typed node for types
    // other than 5020 and 4000. If the index is out of range, the typed address comes back
    // unchanged.
    for (size_t k = 0; k < 4; ++k) model_->octets[k] = static_cast<uint8_t>(octets_[k]);
    model_->node = node_;
    const QComboBox* combo = Combo(ids::kOwnAddresses);
    // A missing combo passes -1, which ChooseOwnAddress ignores.
    model_->ChooseOwnAddress(combo != nullptr ? combo->currentIndex() : -1);
    for (size_t k = 0; k < 4; ++k) octets_[k] = model_->octets[k];
    node_ = model_->node;
    UpdateData(false);
    return true;
  }
  if (id == ids::kTest && code == ui::BN_CLICKED) {
    OnTest();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

void FeedNetSetupDialog::OnTest() {
  if (!UpdateData(true)) return;
  for (size_t k = 0; k < 4; ++k) model_->octets[k] = static_cast<uint8_t>(octets_[k]);
  model_->node = node_;
  registry::Registry registry(files_.root().RegistryFile());
  // Test uses the process link and a registry opened on the data root's registry file. The dialog
  // closes only when the model reports that it stored the settings.
  const FeedNetSetupModel::TestResult result = model_->Test(feednet::ProcessFeedNetLink(), registry);
  if (!result.message.empty()) MessageBox(QString::fromStdString(result.message), ui::MB_OK, QStringLiteral(""));
  if (result.close) EndDialog(ui::IDOK);
}

void FeedNetSetupDialog::OnOK() {
  if (!UpdateData(true)) return;
  // The octets and node are not passed on here. OK writes only the thresholds or the options,
  // chosen by the barn type.
  model_->current_limit = current_.toStdString();
  model_->day_change_limit = day_change_.toStdString();
  model_->bold_font = bold_ != 0;
  model_->pen_halves = halves_ != 0;
  // A failed write is reported, but the dialog still closes with IDOK.
  const Status stored = model_->Ok(files_.settings_file());
  if (!stored.ok()) MessageBox(QString::fromStdString(stored.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
