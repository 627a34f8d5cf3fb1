#pragma once

#include <vector>

namespace classification {

/// A pair of 4-adjacent flood elements whose labels differ: `from` carries the list's label, `to`
/// another one. Elements are positions in a flood grid (see FloodGrid).
struct Contact
{
    int from;
    int to;
};

/// The label source of the image flood: one contact list per label.
///
/// A new label is the index of a newly appended empty list, or the cap once the number of lists
/// exceeds the cap (basins made after that share the cap's list). The flood appends, to the list
/// of the label of the element it comes from, every pair it finds where two labels meet. Labels
/// that have no list (negative ones, or labels the owner invented) simply collect no contacts.
class ContactLists
{
public:
    /// Throws std::invalid_argument when cap is negative.
    explicit ContactLists(int cap);

    int cap() const { return cap_; }
    /// Number of lists, that is of labels handed out (at most cap + 1).
    int size() const { return static_cast<int>(lists_.size()); }

    int newLabel();
    /// Appends (from, to) to the list of `label` when that label has a list; otherwise nothing.
    void record(int label, int from, int to);
    /// The contacts of `label` in the order found; empty for a label without a list.
    const std::vector<Contact> &contacts(int label) const;

private:
    bool hasList(int label) const { return label >= 0 && label < size(); }

    int cap_;
    std::vector<std::vector<Contact>> lists_;
};

} // namespace classification
