/*
 * Group operations over the four edge-detection values: each forwards one GmValueB call to every
 * entry of values, and the two queries stop at the first value that answers true.
 */
#include "model/EDOs.h"

#include <algorithm>

EDOs::EDOs(QObject *parent)
    : QObject(parent), values {&sensitivity, &width, &texture, &contrast} { }

void EDOs::applyAll()
{
    for (GmValueB *value : values)
        value->apply();
}

void EDOs::rememberApplied()
{
    for (GmValueB *value : values)
        value->rememberApplied();
}

void EDOs::restoreApplied()
{
    for (GmValueB *value : values)
        value->restoreApplied();
}

bool EDOs::anyModified() const
{
    return std::any_of(values.begin(), values.end(),
                       [](const GmValueB *value) { return value->isModified(); });
}

bool EDOs::anyNotDefault() const
{
    return std::any_of(values.begin(), values.end(),
                       [](const GmValueB *value) { return value->isNotDefault(); });
}
