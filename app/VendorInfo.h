#pragma once

#include <QString>

/// The maker record: who made the program. One constant record, built by static initialisation
/// before main() and reached through `instance`; never changed afterwards. Any thread may read it.
class VendorInfo
{
public:
    VendorInfo(QString organisationName, QString organisationDomain, QString webAddress,
               QString problemReportAddress, QString updateChannel);

    /// The settings store's organisation name.
    const QString organisationName;
    /// The settings store's organisation domain.
    const QString organisationDomain;
    /// Base of the update and download pages and of every product page when the product record
    /// has no web address of its own; "scheme://host[/path]" without a trailing "/".
    const QString webAddress;
    /// Where users send problem reports (named by the problem-report box).
    const QString problemReportAddress;
    /// Path segment of the update and download pages ("current").
    const QString updateChannel;

    /// The one maker record of the program; valid from static initialisation to program end.
    static const VendorInfo *const instance;
};
