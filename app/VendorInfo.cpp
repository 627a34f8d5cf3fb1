#include "app/VendorInfo.h"

#include <utility>

VendorInfo::VendorInfo(QString organisationName, QString organisationDomain, QString webAddress,
                       QString problemReportAddress, QString updateChannel)
    : organisationName(std::move(organisationName)),
      organisationDomain(std::move(organisationDomain)), webAddress(std::move(webAddress)),
      problemReportAddress(std::move(problemReportAddress)), updateChannel(std::move(updateChannel))
{
}

namespace {

// The maker's site lies under the reserved ".invalid" domain until the product has a site of its
// own, so that no build ever sends a request to somebody else's host.
const VendorInfo vendorRecord(QStringLiteral("Glim It Makers"), QStringLiteral("glimit.invalid"),
                              QStringLiteral("https://www.glimit.invalid"),
                              QStringLiteral("problems@glimit.invalid"), QStringLiteral("current"));

} // namespace

const VendorInfo *const VendorInfo::instance = &vendorRecord;
