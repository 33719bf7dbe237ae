#pragma once

#include <QtGlobal>

// The build codes that MACHINE_RECORD::Mfg_Number takes. A code picks one customer's
// build, and each build switches a bundle of unrelated details (tags, order formats,
// screens, moves), so a code is named by its number rather than by one of its effects.
// Every test of the build code uses these names: grep one to find all it switches.
// A code no test names behaves as the standard build.
namespace Build {
inline constexpr qint16 Site0 = 0;      // the standard build; merge mask "*.WND": window lists
inline constexpr qint16 Site1 = 1;      // watches the gap between the heads; REMARKS default "_"
inline constexpr qint16 Site2 = 2;      // KX labels, group quantities, REMARKS set to "0"
inline constexpr qint16 Site3 = 3;      // with Fabricate set, merges as type 3
inline constexpr qint16 Site4 = 4;      // remote order files with a companion file, Corvin tags
inline constexpr qint16 Site6 = 6;      // material offset on each piece
inline constexpr qint16 Site7 = 7;      // re-make window orders cut to 15 characters
inline constexpr qint16 Site8 = 8;      // batch-ordered lists, SELECT ORDER, merge type 8
inline constexpr qint16 Site9 = 9;      // SUB labels, batches of windows, 1.2 extra trim
inline constexpr qint16 Site10 = 10;    // networked station: DNL labels, batch and bin orders
inline constexpr qint16 Site11 = 11;    // "MULT." kerf column
inline constexpr qint16 Site12 = 12;    // fixed-width orders in 32nds, both heads drill, own tag
inline constexpr qint16 Site13 = 13;    // fixed-width orders keyed by remarks, change length
inline constexpr qint16 Site16 = 16;    // pre-optimized multiple files, sorted by Sort_Order
inline constexpr qint16 Site20 = 20;    // own tag; rail 0 drills with drill0A.scr or drill0B.scr
inline constexpr qint16 Site21 = 21;    // own tag, also for single starred pieces; no stop notice
inline constexpr qint16 Site22 = 22;    // own tag, also for single starred pieces
inline constexpr qint16 Site25 = 25;    // networked station: server reports, operator levels,
                                        // designed tags, re-cut lists
inline constexpr qint16 Site100 = 100;  // batch optimize of several lists, pull sheets
}  // namespace Build
