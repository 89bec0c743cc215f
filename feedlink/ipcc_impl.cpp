/*
 * Describes the automation interface over the process's IpccLink and the registry entries of its
 * server. Each method handler is a lambda that holds a reference to the link, so calls go straight
 * to SendSelectDevice, SendDataMessage and PopDataMessage. Registration builds its keys from the
 * CLSID, LIBID and IID constants and from the program path.
 */
#include "feedlink/ipcc_impl.h"

#include <QTimer>

#include <string>

#include "platform/codepage/codepage.h"

namespace veltrano::feedlink {

automation::InterfaceSpec TIPCCImpl::Interface(IpccLink& link, int select_pause_ms) {
  using automation::Call;
  // These are the argument type codes: "n" arguments are read back with Int16, "s" arguments with
  // String.
  const QString n = QStringLiteral("n");
  const QString s = QStringLiteral("s");
  return {QString::fromLatin1(kInterfaceName),
          {
              {QStringLiteral("SelectDevice"), {{QStringLiteral("DevviceId"), n}}, {},
               [&link, select_pause_ms](Call& call) {
                 if (!link.SendSelectDevice(call.Int16(0))) return;  // nothing sent: answer at once
                 // Taking the delayed reply lets the handler return before answering. The copy
                 // held by the timer lambda answers once select_pause_ms (1500 by default) has
                 // passed, so the caller waits while the event loop keeps running.
                 automation::DelayedReply reply = call.Delay();
                 QTimer::singleShot(select_pause_ms, [reply] { reply.Reply(); });
               }},
              {QStringLiteral("SendData"), {{QStringLiteral("len"), n}, {QStringLiteral("data"), s}}, {},
               [&link](Call& call) {
                 // The text goes to the link in the ANSI code page; a refusal is
                 // logged by the link and the call still succeeds.
                 const std::string text =
                     codepage::FromUtf8(call.String(1).toStdString(), codepage::CodePage::kCp1252);
                 (void)link.SendDataMessage(call.Int16(0), text);
               }},
              {QStringLiteral("ChkData"), {{QStringLiteral("len"), n}, {QStringLiteral("data"), s}},
               {{QStringLiteral("len"), n}, {QStringLiteral("data"), s}},
               [&link](Call& call) {
                 // The in-arguments of ChkData are not read. A call on an empty queue answers 0
                 // and "".
                 int16_t len = 0;
                 std::string data;
                 link.PopDataMessage(len, data);
                 // The data is upper-case hexadecimal text, so reading it as Latin-1 keeps every
                 // character.
                 call.Reply({len, QString::fromLatin1(data)});
               }},
          }};
}

automation::ServerRegistration TIPCCImpl::Registration(const std::filesystem::path& program) {
  // Each entry below is a key, a value name and data. Keys are built from the GUID constants, for
  // example "CLSID\\" + kClsid, and the type library is filed under version 1.0.
  const std::string clsid_key = std::string("CLSID\\") + kClsid;
  const std::string typelib_key = std::string("TypeLib\\") + kLibid + "\\1.0";
  const std::string interface_key = std::string("Interface\\") + kIid;
  return {kBusName,
          {
              {clsid_key, "", kDescription},
              {clsid_key + "\\LocalServer32", "", automation::LocalServerCommand(program)},
              {clsid_key + "\\LocalServer32", "ThreadingModel", "Single"},
              {clsid_key + "\\ProgID", "", kBusName},
              {clsid_key + "\\Version", "", "1.0"},
              {clsid_key + "\\Typelib", "", kLibid},
              {kBusName, "", kDescription},
              {std::string(kBusName) + "\\CLSID", "", kClsid},
              {typelib_key, "", kLibraryHelp},
              {typelib_key + "\\0\\win32", "", program.string()},
              {typelib_key + "\\FLAGS", "", "0"},
              {typelib_key + "\\HELPDIR", "", program.parent_path().string()},
              {interface_key, "", "IIIPCC"},
              {interface_key + "\\TypeLib", "", kLibid},
              {interface_key + "\\TypeLib", "Version", "1.0"},
          },
          {clsid_key, kBusName}};
}

}  // namespace veltrano::feedlink
