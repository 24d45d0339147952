// The keys of the saver's section of "control.ini", each spelled here once:
// LoadSettings reads them, the configuration dialog's OK writes the options,
// the saver writes the stored lines and the total, and the overrides and
// the command line name the options they can set for one run.  The order in
// which each of those reads or writes is its own; this is only the names.
//
// Two names are not here, as they come from the string table: the section
// itself (string 1007, SectionName) and the password-protection key
// (string 1000, PWProtectedKey).
#pragma once

// Every key LoadSettings reads, in the order it reads them.
inline constexpr char LinesKey[] = "Lines";
inline constexpr char BallsKey[] = "Balls";
inline constexpr char GenerationKey[] = "Generation";
inline constexpr char ClearKey[] = "Clear";
inline constexpr char FootPrintsKey[] = "FootPrints";
inline constexpr char DisplayRandomKey[] = "DisplayRandom";
inline constexpr char DropperKey[] = "Dropper";
inline constexpr char BallSizeKey[] = "BallSize";
inline constexpr char DrawDateKey[] = "DrawDate";
inline constexpr char DrawTimeKey[] = "DrawTime";
inline constexpr char TotaliserKey[] = "Totaliser";
inline constexpr char TotaliserCountKey[] = "TotaliserCount";
inline constexpr char TotaliserCostKey[] = "TotaliserCost";
inline constexpr char TotaliserResetKey[] = "TotaliserReset";
inline constexpr char DisplayDrawKey[] = "DisplayDraw";
inline constexpr char TotaliserPrefixKey[] = "TotaliserPrefix";

// The stored lines, one key for each line of the ball table.
inline constexpr const char* LineKeys[5] = {"Line0", "Line1", "Line2", "Line3", "Line4"};
