/*
 * Checks that resultAnnouncement speaks one resource's days, hours and minutes as one Italian
 * sentence, with singular words only for exactly 1 and a fixed sentence when all three are the
 * never text, and that resultsAnnouncement joins three such sentences with a space, in metal,
 * crystal, deuterium order.
 */
#include "rules/announcement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kNever(pelmoro::kNeverText);

struct AnnouncementCase
{
    const char *name;
    pelmoro::TResourceKind kind;
    pelmoro::TResourceTexts texts; // days, hours, minutes
    const char *spoken;
};

// 11, 21 and 41 end in 1 yet expect plural words, and 0 is plural too.
const AnnouncementCase kAnnouncements[] = {
    {"plural", pelmoro::rkCrystal, {"2", "7", "33"}, "Cristallo: 2 giorni, 7 ore, 33 minuti."},
    {"zero_is_plural", pelmoro::rkMetal, {"0", "0", "0"}, "Metallo: 0 giorni, 0 ore, 0 minuti."},
    {"one_is_singular",
     pelmoro::rkDeuterium,
     {"1", "1", "1"},
     "Deuterio: 1 giorno, 1 ora, 1 minuto."},
    {"eleven_is_plural",
     pelmoro::rkMetal,
     {"11", "21", "41"},
     "Metallo: 11 giorni, 21 ore, 41 minuti."},
    {"never",
     pelmoro::rkDeuterium,
     {kNever, kNever, kNever},
     "Deuterio: la quantità richiesta non sarà mai raggiunta."},
};

class Announcement : public testing::TestWithParam<AnnouncementCase>
{
};

TEST_P(Announcement, OneSentencePerResource)
{
    EXPECT_EQ(pelmoro::resultAnnouncement(GetParam().kind, GetParam().texts), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(Announcements, Announcement, testing::ValuesIn(kAnnouncements),
                         [](const testing::TestParamInfo<AnnouncementCase> &info) {
                             // The case name becomes the test's name, so each must be unique and
                             // made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(Announcement, ThreeSentencesInColumnOrder)
{
    // Texts for metal, crystal and deuterium, in that order.
    const pelmoro::TCalcOutput output{
        {{{"0", "1", "54"}, {"2", "7", "33"}, {kNever, kNever, kNever}}}};
    EXPECT_EQ(pelmoro::resultsAnnouncement(output),
              "Metallo: 0 giorni, 1 ora, 54 minuti. Cristallo: 2 giorni, 7 ore, 33 minuti. "
              "Deuterio: la quantità richiesta non sarà mai raggiunta.");
}

} // namespace
