/*
 * Pairs the scaled int variable with a table of texts per value. toString appends the text of the
 * current value when the table has one.
 */
#include "engine/interface/MeaningMap.h"

#include <utility>

namespace nymask {

MeaningMap::MeaningMap(int minimum, int maximum, std::map<int, std::string> meanings)
    : VarScaled<int, int>(minimum, maximum), meanings_(std::move(meanings))
{
}

std::string MeaningMap::toString() const
{
    std::string text = VarScaled<int, int>::toString();
    if (const std::string *meaningText = meaning(value_))
        text += "=" + *meaningText;
    return text;
}

const std::string *MeaningMap::meaning(int value) const
{
    const auto found = meanings_.find(value);
    return found == meanings_.end() ? nullptr : &found->second;
}

} // namespace nymask
