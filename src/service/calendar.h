// The solar calendar behind the four pillars: the sun's apparent ecliptic
// longitude, the 24 solar terms as instants of Beijing time, and the civil
// dates around them. Valid for the years 1900 to 2100.
#pragma once

#include <string_view>

namespace zu::service {

// The terms of one calendar year in their order: 0 小寒, 1 大寒, 2 立春, 3 雨水,
// ... 22 大雪, 23 冬至. Term k is the sun at (285 + 15 k) mod 360 degrees of
// apparent longitude. The even terms (节: 小寒, 立春, 惊蛰 ...) begin the months
// of the pillars; the term of each civil month's first days is its 节: term
// 2 (m - 1) for month m.
inline constexpr int kTermCount = 24;
std::string_view SolarTermName(int term);  // "立春" (GBK)
double SolarTermLongitude(int term);       // degrees

// A Julian date counted in Beijing time (UTC+8): the Julian date of universal
// time plus 8/24. Whole values fall on noon, as Julian dates do.
double BeijingJulianDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

struct CivilTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
};
CivilTime CivilFromBeijing(double beijingJd);

// The instant of a term in a calendar year, as a Beijing Julian date.
double SolarTermInstant(int year, int term);

// ΔT = TT - UT in seconds for a year with its fraction (1900.5 is mid-1900):
// the polynomial fits of Espenak and Meeus to the observed values, and their
// parabola for the years ahead.
double DeltaTSeconds(double year);

// The sun's apparent geocentric ecliptic longitude in degrees [0, 360) at a
// Julian ephemeris date (TT): the Earth's heliocentric longitude of the VSOP87
// theory turned round, on the FK5 system, with nutation in longitude and the
// annual aberration.
double ApparentSolarLongitude(double jde);

}  // namespace zu::service
