/*
 * Keeps one process-wide service configuration and reads its values from the registry. It starts
 * with only productSite set to the default. ReadServiceConfig reads the values under LocalMachine
 * but installs nothing; a caller passes its result to SetConfig, which replaces the object that
 * Config's references point to.
 */
#include "settings/config.h"


#include "settings/registry.h"

namespace zu {
namespace {

// The trailing backslash makes each name given to ReadService a value name under this key, because
// the registry lookup splits the path at its last backslash.
constexpr std::string_view kServicesKey = "SOFTWARE\\ZuZIvi\\Services\\";

std::string ReadService(std::string_view name) {
    return RegistryReadText(RegistryRoot::LocalMachine, std::string(kServicesKey) + std::string(name));
}

ServiceConfig& Current() {
    static ServiceConfig config = [] {
        ServiceConfig c;
        c.productSite = std::string(kDefaultProductSite);
        return c;
    }();
    return config;
}

}  // namespace

ServiceConfig ReadServiceConfig() {
    ServiceConfig c;
    c.listEndpoint = ReadService("ListEndpoint");
    c.companyEndpoint = ReadService("CompanyEndpoint");
    c.scoringEndpoint = ReadService("ScoringEndpoint");
    c.serviceSite = ReadService("ServiceSite");
    c.productSite = ReadService("ProductSite");
    c.updateServer = ReadService("UpdateServer");
    c.downloadHost = ReadService("DownloadHost");
    c.updateKey = ReadService("UpdateKey");
    // An empty result, whether unset or stored empty, gives the default product site, while the
    // other fields stay empty.
    if (c.productSite.empty()) c.productSite = std::string(kDefaultProductSite);
    return c;
}

const ServiceConfig& Config() { return Current(); }

void SetConfig(ServiceConfig config) { Current() = std::move(config); }

}  // namespace zu
