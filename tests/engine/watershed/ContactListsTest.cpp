/*
 * Tests ContactLists: a label is the index of a new list until the number of lists exceeds the
 * cap, after which the last label is handed out again. Contacts are kept per label in recording
 * order, labels without a list neither keep nor return contacts, and a negative cap is refused.
 */
#include "engine/watershed/ContactLists.h"

#include <gtest/gtest.h>

#include <stdexcept>

using classification::ContactLists;

TEST(ContactLists, ANewLabelIsTheIndexOfANewListUntilTheListsExceedTheCap)
{
    // Cap 1 still allows two lists, labels 0 and 1, before reuse starts.
    ContactLists lists(1);
    EXPECT_EQ(lists.newLabel(), 0);
    EXPECT_EQ(lists.newLabel(), 1);
    EXPECT_EQ(lists.size(), 2);
    // Two lists exceed the cap 1: every further basin shares label 1.
    EXPECT_EQ(lists.newLabel(), 1);
    EXPECT_EQ(lists.size(), 2);
}

TEST(ContactLists, RecordsInOrderPerLabel)
{
    ContactLists lists(10);
    lists.newLabel();
    lists.newLabel();
    lists.record(1, 5, 6);
    lists.record(0, 1, 2);
    lists.record(1, 7, 8);
    ASSERT_EQ(lists.contacts(1).size(), 2u);
    EXPECT_EQ(lists.contacts(1)[0].from, 5);
    EXPECT_EQ(lists.contacts(1)[1].to, 8);
    ASSERT_EQ(lists.contacts(0).size(), 1u);
}

TEST(ContactLists, LabelsWithoutAListCollectNothing)
{
    ContactLists lists(10);
    lists.newLabel();
    // Covers negative labels, labels past the last list and one near the int maximum.
    for (int label : {-1, -5, 1, 7, 2147483646}) {
        lists.record(label, 1, 2);
        EXPECT_TRUE(lists.contacts(label).empty()) << label;
    }
    EXPECT_TRUE(lists.contacts(0).empty());
}

TEST(ContactLists, ANegativeCapIsRefused)
{
    EXPECT_THROW(ContactLists(-1), std::invalid_argument);
}
