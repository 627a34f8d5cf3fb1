#pragma once

namespace classification {

/// Four rows, one per travel direction along a pixel side, of four int pairs.
///
/// Travel directions (a pixel P on the side being travelled always lies to the right of the
/// direction of travel; rows grow downward): 0 P's right side, downward; 1 P's top side,
/// rightward; 2 P's left side, upward; 3 P's bottom side, leftward.
struct DirectionTable
{
    struct Pair
    {
        int first;
        int second;
    };

    Pair entries[4][4];

    constexpr const Pair &at(int direction, int k) const { return entries[direction][k]; }
};

/// Entries of crackNeighbourTable: the pixels around the corner at the forward end of the side
/// being travelled, as (row, column) offsets from P.
enum CrackNeighbour : int {
    CrackSelf = 0, ///< P itself
    CrackStraight = 1, ///< the pixel beyond the corner on P's side
    CrackAcross = 2, ///< the pixel across the travelled side
    CrackDiagonal = 3, ///< the pixel diagonally beyond the corner
};

/// crackNeighbourTable.at(direction, CrackNeighbour) = (row offset, column offset).
inline constexpr DirectionTable crackNeighbourTable {{
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
    {{0, 0}, {0, 1}, {-1, 0}, {-1, 1}},
    {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}},
    {{0, 0}, {0, -1}, {1, 0}, {1, -1}},
}};

/// A move of the contour walk at a corner, from crackTurnTable.at(e, l): `first` is the
/// CrackNeighbour entry that becomes the new P (or one of the two stop codes below) and `second`
/// is added to the direction modulo 4 (3 turns right around P, 0 goes straight on, 1 turns left
/// onto the diagonal pixel).
inline constexpr int crackStop = -1; ///< a junction of three or more regions: the walk ends
inline constexpr int crackUndefined = -2; ///< a corner without a defined move: the walk ends too

/// Indexed by the diagonal code e (row) and the straight-on code l (column) of a corner.
inline constexpr DirectionTable crackTurnTable {{
    {{0, 3}, {1, 0}, {-1, -1}, {-2, -2}},
    {{0, 3}, {3, 1}, {3, 1}, {3, 1}},
    {{0, 3}, {-1, -1}, {-1, -1}, {-2, -2}},
    {{-2, -2}, {-2, -2}, {-2, -2}, {-2, -2}},
}};

} // namespace classification
