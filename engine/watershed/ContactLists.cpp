#include "engine/watershed/ContactLists.h"

#include <stdexcept>

namespace classification {

namespace {

const std::vector<Contact> noContacts;

} // namespace

ContactLists::ContactLists(int cap) : cap_(cap)
{
    // A negative cap would hand out -1, the mark of an element still to be flooded.
    if (cap < 0)
        throw std::invalid_argument("ContactLists: the label cap must not be negative");
}

int ContactLists::newLabel()
{
    if (size() > cap_)
        return cap_;
    lists_.emplace_back();
    return size() - 1;
}

void ContactLists::record(int label, int from, int to)
{
    if (hasList(label))
        lists_[static_cast<std::size_t>(label)].push_back(Contact {from, to});
}

const std::vector<Contact> &ContactLists::contacts(int label) const
{
    return hasList(label) ? lists_[static_cast<std::size_t>(label)] : noContacts;
}

} // namespace classification
