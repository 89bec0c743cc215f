// IFTP on the bus: bus name "Veltrano.FTP", object "/FTP", interface
// "Veltrano.IFTP"; the 24 methods with their parameters in order, short and
// VARIANT_BOOL as int16, BSTR as string, the result as the reply.
#pragma once

#include "platform/automation/automation_server.h"
#include "platform/automation/registration.h"
#include "transfer/call_queue.h"
#include "transfer/ftp_impl.h"

namespace veltrano::transfer {

inline constexpr char kBusName[] = "Veltrano.FTP";
inline constexpr char kObjectPath[] = "/FTP";
inline constexpr char kInterfaceName[] = "Veltrano.IFTP";
inline constexpr char kClsid[] = "{62F083E9-2987-4DB3-8756-07C450C11263}";
inline constexpr char kLibid[] = "{129A428D-C16D-4345-A027-B2EF43E714AE}";

// Every method runs on `queue` against `impl`. CloseApp ends the program
// once its answer is sent.
automation::InterfaceSpec FtpInterface(TFTPImpl& impl, CallQueue& queue);

// The registry entries and the keys removed on unregistration.
automation::ServerRegistration FtpRegistration();

}  // namespace veltrano::transfer
