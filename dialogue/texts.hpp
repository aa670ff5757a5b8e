/*
 * Holds the wording of the dialogue as compile-time views of string literals, which last for the
 * whole run, so a view can be passed on without a copy.
 */
#pragma once
// The dialogue's fixed texts, exactly as shown: the leading blanks are part of
// each text.
#include <string_view>

namespace loncalc::dialogue::text {

inline constexpr std::string_view title = "          LONGITUDE CONVERSION HOURS TO DEGREES";
inline constexpr std::string_view head_in = "          VALUE IN HOURS, MINUTES AND SECONDS OF TIME";
// The three entry prompts are padded with dots to 26 characters, the last a blank, so each entry
// starts in the same column.
inline constexpr std::string_view prompt_1 = "          HOURS ......... ";
inline constexpr std::string_view prompt_2 = "          Minutes(t) .... ";
inline constexpr std::string_view prompt_3 = "          Seconds(t) .... ";
inline constexpr std::string_view head_out =
    "          VALUE IN DEGREES, ARCMINUTES AND ARCSECONDS";
// The result labels stop at 25 characters, without that closing blank.
inline constexpr std::string_view label_1 = "          Degrees .......";
inline constexpr std::string_view label_2 = "          Minutes(a) ....";
inline constexpr std::string_view label_3 = "          Seconds(a) ....";
inline constexpr std::string_view prompt_4 = "                          press ENTER to finish";
inline constexpr std::string_view empty = "";

}  // namespace loncalc::dialogue::text
