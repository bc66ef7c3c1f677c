/*
 * Tests the date and time text helpers. datavalida accepts only days that exist, written d/m/yyyy
 * with one or two digits for day and month, a four-digit year and nothing around them. horavalida
 * accepts h:mm with optional seconds inside real ranges. primeirodiames and ultimodiames give the
 * first and last day of a date's month as dd/mm/yyyy.
 */
#include "data/datas.h"

#include <gtest/gtest.h>

using namespace balcora::data;

TEST(Datas, OnlyRealDaysAreValid) {
    for (const char* t :
         {"01/01/2025", "29/02/2024", "29/02/2000", "31/12/1999", "1/2/2025", "30/04/2025"})
        EXPECT_TRUE(datavalida(t)) << t;
    // 2025 and 1900 are not leap years, and 31 April does not exist; a two-digit year, other
    // separators, a trailing space and a three-digit day are all refused.
    for (const char* t : {"29/02/2025", "29/02/1900", "31/04/2025", "00/01/2025", "32/01/2025",
                          "01/13/2025", "01/00/2025", "", "  /  /    ", "01/01/25", "2025-01-01",
                          "01.01.2025", "01/01/2025 ", "aa/bb/cccc", "001/01/2025"})
        EXPECT_FALSE(datavalida(t)) << t;
}

TEST(Datas, OnlyRealTimesAreValid) {
    for (const char* t : {"00:00", "23:59", "23:59:59", "08:05:00", "8:05"})
        EXPECT_TRUE(horavalida(t)) << t;
    for (const char* t : {"24:00", "12:60", "12:00:60", "", "  :  ", "12", "12:00:00:00", "-1:00",
                          "12h00", "ab:cd"})
        EXPECT_FALSE(horavalida(t)) << t;
}

TEST(Datas, FirstAndLastDayOfTheMonth) {
    const std::tuple<QDate, const char*, const char*> casos[] = {
        {QDate(2025, 1, 15), "01/01/2025", "31/01/2025"},
        {QDate(2024, 2, 29), "01/02/2024", "29/02/2024"},
        {QDate(2025, 2, 1), "01/02/2025", "28/02/2025"},
        {QDate(2000, 2, 10), "01/02/2000", "29/02/2000"},
        {QDate(2100, 2, 10), "01/02/2100", "28/02/2100"},
        {QDate(2025, 4, 30), "01/04/2025", "30/04/2025"},
        {QDate(2025, 12, 31), "01/12/2025", "31/12/2025"},
    };
    // February ends on 29 in 2024 and 2000, and on 28 in 2025 and 2100.
    for (const auto& [hoje, primeiro, ultimo] : casos) {
        EXPECT_EQ(primeirodiames(hoje), primeiro) << qPrintable(hoje.toString());
        EXPECT_EQ(ultimodiames(hoje), ultimo) << qPrintable(hoje.toString());
    }
}
