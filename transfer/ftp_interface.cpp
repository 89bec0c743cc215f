/*
 * Builds the bus description of IFTP and its registry entries. Queued makes each method: on the
 * main thread the prepare lambda copies the call's arguments into a work closure. That closure is
 * posted on the CallQueue with the call's delay, and there it calls the matching TFTPImpl method
 * and packs the result. Argument indexes follow the order of the declared parameters, and only
 * CloseApp adds the step that exits the Qt event loop afterwards. The impl and the queue are held
 * by pointer and reference, so both must outlive the returned spec.
 */
#include "transfer/ftp_interface.h"

#include <QCoreApplication>

namespace veltrano::transfer {
namespace {

using automation::Call;
using automation::Method;
using automation::Param;

// Reads the string argument at index; QString::toStdString yields UTF-8.
std::string Text(const Call& call, int index) { return call.String(index).toStdString(); }

// Parameter type codes: "s" for a string, "n" for a 16-bit integer, which carries both short and
// VARIANT_BOOL as int16.
Param S(const char* name) { return {QString::fromLatin1(name), QStringLiteral("s")}; }
Param N(const char* name) { return {QString::fromLatin1(name), QStringLiteral("n")}; }

// A method whose work runs on the queue. `prepare` reads the arguments on
// the main thread and returns the work.
template <typename Prepare>
Method Queued(CallQueue& queue, const char* name, std::vector<Param> in, std::vector<Param> out, Prepare prepare,
              bool ends_program = false) {
  return {QString::fromLatin1(name), std::move(in), std::move(out),
          [&queue, prepare, ends_program](Call& call) {
            // Arguments are read here, before posting, so the work owns copies and does not need
            // the Call once it runs.
            CallQueue::Work work = prepare(call);
            std::function<void()> after;
            // Set only for a method marked ends_program; the queue runs this step after the work.
            if (ends_program) after = [] { QCoreApplication::exit(0); };
            queue.Post(std::move(work), call.Delay(), std::move(after));
          }};
}

// A one-element reply list whose qint16 keeps the "n" type on the bus.
QVariantList Short(int16_t value) { return {QVariant::fromValue<qint16>(value)}; }
QVariantList String(const std::string& text) { return {QString::fromStdString(text)}; }

}  // namespace

automation::InterfaceSpec FtpInterface(TFTPImpl& impl, CallQueue& queue) {
  // Every work closure holds this raw pointer, so impl must outlive every queued work.
  TFTPImpl* ftp = &impl;
  // One output list, shared by all methods that answer a single int16 named Result.
  const std::vector<Param> result{N("Result")};
  std::vector<Method> methods;
  methods.push_back(Queued(queue, "Connect", {S("Server"), S("User"), S("Pass")}, result, [ftp](const Call& c) {
    // The captured copies skip the name c, which is the Call itself; here a, b and d are Server,
    // User and Pass in order.
    return [ftp, a = Text(c, 0), b = Text(c, 1), d = Text(c, 2)] { return Short(ftp->Connect(a, b, d)); };
  }));
  methods.push_back(Queued(queue, "Disconnect", {}, result, [ftp](const Call&) {
    return [ftp] { return Short(ftp->Disconnect()); };
  }));
  methods.push_back(Queued(
      queue, "CloseApp", {}, result,
      [ftp](const Call&) { return [ftp] { return Short(ftp->CloseApp()); }; }, true));
  methods.push_back(Queued(queue, "Put", {S("From"), S("To")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0), b = Text(c, 1)] { return Short(ftp->Put(a, b)); };
  }));
  methods.push_back(Queued(queue, "Get", {S("From"), S("To")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0), b = Text(c, 1)] { return Short(ftp->Get(a, b)); };
  }));
  methods.push_back(Queued(queue, "Remove", {S("Fil")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0)] { return Short(ftp->Remove(a)); };
  }));
  methods.push_back(Queued(queue, "List", {}, result, [ftp](const Call&) {
    return [ftp] { return Short(ftp->List()); };
  }));
  methods.push_back(Queued(queue, "Exists", {S("file")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0)] { return Short(ftp->Exists(a)); };
  }));
  methods.push_back(Queued(queue, "ChDir", {S("dir")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0)] { return Short(ftp->ChDir(a)); };
  }));
  methods.push_back(Queued(queue, "PingHost", {S("host")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0)] { return Short(ftp->PingHost(a)); };
  }));
  methods.push_back(Queued(queue, "GemURL", {S("URL"), S("filnavn"), N("VisURL")}, result, [ftp](const Call& c) {
    // VisURL is read with Int16 to match its "n" parameter, while the string arguments are read
    // with Text.
    return [ftp, a = Text(c, 0), b = Text(c, 1), v = c.Int16(2)] { return Short(ftp->GemURL(a, b, v)); };
  }));
  methods.push_back(Queued(
      queue, "PostURL", {S("URL"), S("sendfilnavn"), S("resultatfilnavn"), N("VisURL"), N("MimeEncoded")}, result,
      [ftp](const Call& c) {
        return [ftp, a = Text(c, 0), b = Text(c, 1), d = Text(c, 2), v = c.Int16(3), m = c.Int16(4)] {
          return Short(ftp->PostURL(a, b, d, v, m));
        };
      }));
  methods.push_back(Queued(
      queue, "SendMail", {S("Server"), S("FromAddr"), S("ToAddr"), S("Subject"), S("Body"), S("Attach")}, result,
      [ftp](const Call& c) {
        return [ftp, a = Text(c, 0), b = Text(c, 1), d = Text(c, 2), e = Text(c, 3), f = Text(c, 4), g = Text(c, 5)] {
          return Short(ftp->SendMail(a, b, d, e, f, g));
        };
      }));
  methods.push_back(Queued(queue, "OpenURL", {S("URL")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0)] { return Short(ftp->OpenURL(a)); };
  }));
  methods.push_back(Queued(queue, "MsgBox", {S("msg"), S("cap"), N("flags")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0), b = Text(c, 1), f = c.Int16(2)] { return Short(ftp->MsgBox(a, b, f)); };
  }));
  // Declares a string output, so the work answers with String instead of Short.
  methods.push_back(Queued(queue, "HostfromURL", {S("URL")}, {S("Result")}, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0)] { return String(ftp->HostfromURL(a)); };
  }));
  methods.push_back(Queued(queue, "PDFRapport", {N("nr"), S("filnavn")}, {}, [ftp](const Call& c) {
    return [ftp, n = c.Int16(0), a = Text(c, 1)] {
      ftp->PDFRapport(n, a);
      // PDFRapport and SetSprog declare no outputs, so their work answers an empty list.
      return QVariantList{};
    };
  }));
  methods.push_back(Queued(queue, "SetSprog", {S("sprog")}, {}, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0)] {
      ftp->SetSprog(a);
      return QVariantList{};
    };
  }));
  methods.push_back(Queued(queue, "SGemURL", {S("URL"), S("filnavn"), N("VisURL")}, result, [ftp](const Call& c) {
    return [ftp, a = Text(c, 0), b = Text(c, 1), v = c.Int16(2)] { return Short(ftp->SGemURL(a, b, v)); };
  }));
  methods.push_back(Queued(
      queue, "SPostURL", {S("URL"), S("sendfilnavn"), S("resFilnavn"), N("VisURL"), N("MimeEncoded")}, result,
      [ftp](const Call& c) {
        return [ftp, a = Text(c, 0), b = Text(c, 1), d = Text(c, 2), v = c.Int16(3), m = c.Int16(4)] {
          return Short(ftp->SPostURL(a, b, d, v, m));
        };
      }));
  methods.push_back(Queued(
      queue, "SPostURLEx", {S("URL"), S("sendfilnavn"), S("resFilnavn"), N("VisURL"), S("content")}, result,
      [ftp](const Call& c) {
        return [ftp, a = Text(c, 0), b = Text(c, 1), d = Text(c, 2), v = c.Int16(3), e = Text(c, 4)] {
          return Short(ftp->SPostURLEx(a, b, d, v, e));
        };
      }));
  methods.push_back(Queued(
      queue, "GemURLAuth", {S("URL"), S("filnavn"), N("VisURL"), S("Username"), S("Password")}, result,
      [ftp](const Call& c) {
        return [ftp, a = Text(c, 0), b = Text(c, 1), v = c.Int16(2), u = Text(c, 3), p = Text(c, 4)] {
          return Short(ftp->GemURLAuth(a, b, v, u, p));
        };
      }));
  methods.push_back(Queued(queue, "GetMyDocuments", {}, {S("path")}, [ftp](const Call&) {
    return [ftp] { return String(ftp->GetMyDocuments()); };
  }));
  methods.push_back(Queued(
      queue, "SPostURLAuth",
      {S("URL"), S("sendfilnavn"), S("resFilnavm"), N("VisURL"), S("content"), S("User"), S("Pass")}, result,
      [ftp](const Call& c) {
        return [ftp, a = Text(c, 0), b = Text(c, 1), d = Text(c, 2), v = c.Int16(3), e = Text(c, 4), u = Text(c, 5),
                p = Text(c, 6)] { return Short(ftp->SPostURLAuth(a, b, d, v, e, u, p)); };
      }));
  // The spec is named by kInterfaceName and holds the methods in the order they were pushed.
  return {QString::fromLatin1(kInterfaceName), std::move(methods)};
}

automation::ServerRegistration FtpRegistration() {
  // All class keys sit under "CLSID\" followed by the class identifier text.
  const std::string clsid = std::string("CLSID\\") + kClsid;
  // The first entries register the class name, the local server command for this program,
  // apartment threading, the ProgID, the version and the type library. The next two map the ProgID
  // back to the class. The final pair lists the keys removed on unregistration.
  return {kBusName,
          {
              {clsid, "", "FTP Object"},
              {clsid + "\\LocalServer32", "", automation::LocalServerCommand(automation::CurrentProgramPath())},
              {clsid + "\\LocalServer32", "ThreadingModel", "Apartment"},
              {clsid + "\\ProgID", "", kBusName},
              {clsid + "\\Version", "", "1.0"},
              {clsid + "\\Typelib", "", kLibid},
              {kBusName, "", "FTP Object"},
              {std::string(kBusName) + "\\CLSID", "", kClsid},
          },
          {clsid, kBusName}};
}

}  // namespace veltrano::transfer
