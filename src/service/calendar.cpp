#include "service/calendar.h"

#include <cmath>
#include <numbers>

namespace zu::service {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcSecond = kDegree / 3600.0;
constexpr double kJ2000 = 2451545.0;

// One periodic term of the VSOP87 series: amplitude (radians, or AU for the
// radius), phase (radians) and frequency (radians per Julian millennium).
struct Term {
    double a, b, c;
};

// The Earth's heliocentric ecliptic longitude and radius vector, referred to
// the mean equinox of the date: series D of VSOP87 (P. Bretagnon and
// G. Francou, Astron. Astrophys. 202, 309, 1988), cut at amplitudes of
// about 3e-7 rad (0.06") for the longitude; the terms left out move the
// sun's longitude by well under a second of arc, a term instant by seconds.
constexpr Term kL0[] = {
    {1.75347045673, 0.0, 0.0},
    {0.03341656456, 4.66925680417, 6283.07584999140},
    {0.00034894275, 4.62610241759, 12566.15169998280},
    {0.00003417571, 2.82886579606, 3.52311834900},
    {0.00003497056, 2.74411800971, 5753.38488489680},
    {0.00003135896, 3.62767041758, 77713.77146812050},
    {0.00002676218, 4.41808351397, 7860.41939243920},
    {0.00002342687, 6.13516237631, 3930.20969621960},
    {0.00001273166, 2.03709655772, 529.69096509460},
    {0.00001324292, 0.74246356352, 11506.76976979360},
    {0.00000901855, 2.04505443513, 26.29831979980},
    {0.00001199167, 1.10962944315, 1577.34354244780},
    {0.00000857223, 3.50849156957, 398.14900340820},
    {0.00000779786, 1.17882652114, 5223.69391980220},
    {0.00000990250, 5.23268129594, 5884.92684658320},
    {0.00000753141, 2.53339053818, 5507.55323866740},
    {0.00000505264, 4.58292563052, 18849.22754997420},
    {0.00000492379, 4.20506639861, 775.52261132400},
    {0.00000356655, 2.91954116867, 0.06731030280},
    {0.00000284125, 1.89869034186, 796.29800681640},
    {0.00000242810, 0.34481140906, 5486.77784317500},
    {0.00000317087, 5.84901952218, 11790.62908865880},
    {0.00000271039, 0.31488607649, 10977.07880469900},
    {0.00000206160, 4.80646606059, 2544.31441988340},
    {0.00000205385, 1.86947813692, 5573.14280143310},
    {0.00000202261, 2.45767795458, 6069.77675455340},
    {0.00000126184, 1.08302630210, 20.77539549240},
    {0.00000155516, 0.83306073807, 213.29909543800},
    {0.00000115132, 0.64544911683, 0.98032106820},
    {0.00000102851, 0.63599846727, 4694.00295470760},
    {0.00000101724, 4.26679821365, 7.11354700080},
    {0.00000099206, 6.20992940258, 2146.16541647520},
    {0.00000132212, 3.41118275555, 2942.46342329160},
    {0.00000097607, 0.68101272270, 155.42039943420},
    {0.00000085128, 1.29870743025, 6275.96230299060},
    {0.00000074651, 1.75508916159, 5088.62883976680},
    {0.00000101895, 0.97569221824, 15720.83878487840},
    {0.00000084711, 3.67080093025, 71430.69561812909},
    {0.00000073547, 4.67926565481, 801.82093112380},
    {0.00000073874, 3.50319443167, 3154.68708489560},
    {0.00000078756, 3.03698313141, 12036.46073488820},
    {0.00000079637, 1.80791330700, 17260.15465469040},
    {0.00000085803, 5.98322631256, 161000.68573767410},
    {0.00000056963, 2.78430398043, 6286.59896834040},
    {0.00000061148, 1.81839811024, 7084.89678111520},
    {0.00000069627, 0.83297596966, 9437.76293488700},
    {0.00000056116, 4.38694880779, 14143.49524243060},
    {0.00000062449, 3.97763880587, 8827.39026987480},
    {0.00000051145, 0.28306864501, 5856.47765911540},
    {0.00000055577, 3.47006009062, 6279.55273164240},
    {0.00000041036, 5.36817351402, 8429.24126646660},
    {0.00000051605, 1.33282746983, 1748.01641306700},
    {0.00000051992, 0.18914945834, 12139.55350910680},
    {0.00000049000, 0.48735065033, 1194.44701022460},
    {0.00000039200, 6.16832995016, 10447.38783960440},
    {0.00000035566, 1.77597314691, 6812.76681508600},
    {0.00000036770, 6.04133859347, 10213.28554621100},
    {0.00000036596, 2.56955238628, 1059.38193018920},
    {0.00000033291, 0.59309499459, 17789.84561978500},
    {0.00000035954, 1.70876111898, 2352.86615377180},
    {0.00000040938, 2.39850881707, 19651.04848109800},
    {0.00000030047, 2.73975123935, 1349.86740965880},
    {0.00000030412, 0.44294464135, 83996.84731811189},
};
constexpr Term kL1[] = {
    {6283.31966747491, 0.0, 0.0},
    {0.00206058863, 2.67823455584, 6283.07584999140},
    {0.00004303430, 2.63512650414, 12566.15169998280},
    {0.00000425264, 1.59046980729, 3.52311834900},
    {0.00000108977, 2.96618001993, 1577.34354244780},
    {0.00000093478, 2.59212835365, 18849.22754997420},
    {0.00000119261, 5.79557487799, 26.29831979980},
    {0.00000072122, 1.13846158196, 529.69096509460},
    {0.00000067768, 1.87472304791, 398.14900340820},
    {0.00000067327, 4.40918235168, 5507.55323866740},
    {0.00000059027, 2.88797038460, 5223.69391980220},
    {0.00000055976, 2.17471680261, 155.42039943420},
    {0.00000045407, 0.39803079805, 796.29800681640},
    {0.00000036369, 0.46624739835, 775.52261132400},
    {0.00000028958, 2.64707383882, 7.11354700080},
    {0.00000019097, 1.84628332577, 5486.77784317500},
    {0.00000020844, 5.34138275149, 0.98032106820},
    {0.00000018508, 4.96855124577, 213.29909543800},
    {0.00000016233, 0.03216483047, 2544.31441988340},
    {0.00000017293, 2.99116864949, 6275.96230299060},
};
constexpr Term kL2[] = {
    {0.00052918870, 0.0, 0.0},
    {0.00008719837, 1.07209665242, 6283.07584999140},
    {0.00000309125, 0.86728818832, 12566.15169998280},
    {0.00000027339, 0.05297871691, 3.52311834900},
    {0.00000016334, 5.18826691036, 26.29831979980},
    {0.00000015752, 3.68457889430, 155.42039943420},
};
constexpr Term kL3[] = {
    {0.00000289226, 5.84384198723, 6283.07584999140},
    {0.00000034955, 0.0, 0.0},
    {0.00000016819, 5.48766912348, 12566.15169998280},
};
constexpr Term kL4[] = {
    {0.00000114084, 3.14159265359, 0.0},
};
// The radius vector only scales the aberration (20.5" at 1 AU), so three
// terms are ample.
constexpr Term kR0[] = {
    {1.00013988799, 0.0, 0.0},
    {0.01670699626, 3.09846350771, 6283.07584999140},
    {0.00013956023, 3.05524609620, 12566.15169998280},
};

template <std::size_t N>
double Series(const Term (&terms)[N], double tau) {
    double sum = 0;
    for (const Term& t : terms) sum += t.a * std::cos(t.b + t.c * tau);
    return sum;
}

double Wrap360(double degrees) {
    const double r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360.0 : r;
}

// Nutation in longitude (radians) from the four largest terms of the IAU 1980
// theory, good to about half a second of arc.
double NutationInLongitude(double t) {
    const double omega = (125.04452 - 1934.136261 * t) * kDegree;  // the Moon's ascending node
    const double sun = (280.4665 + 36000.7698 * t) * kDegree;       // mean longitudes
    const double moon = (218.3165 + 481267.8813 * t) * kDegree;
    return (-17.20 * std::sin(omega) - 1.32 * std::sin(2 * sun) - 0.23 * std::sin(2 * moon) +
            0.21 * std::sin(2 * omega)) *
           kArcSecond;
}

}  // namespace

std::string_view SolarTermName(int term) {
    static constexpr std::string_view kNames[kTermCount] = {
        "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
        "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
    return kNames[((term % kTermCount) + kTermCount) % kTermCount];
}

double SolarTermLongitude(int term) { return Wrap360(285.0 + 15.0 * term); }

double BeijingJulianDate(int year, int month, int day, int hour, int minute, double second) {
    // Days of the proleptic Gregorian calendar to the Julian day number, then
    // the hours from noon.
    const int a = (14 - month) / 12;
    const long y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    const long jdn = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return static_cast<double>(jdn) + (hour - 12) / 24.0 + minute / 1440.0 + second / 86400.0;
}

CivilTime CivilFromBeijing(double jd) {
    const double shifted = jd + 0.5;
    long jdn = static_cast<long>(std::floor(shifted));
    double seconds = (shifted - static_cast<double>(jdn)) * 86400.0;
    // Round to the millisecond so 12:00 does not come out as 11:59:59.999.
    seconds = std::round(seconds * 1000.0) / 1000.0;
    if (seconds >= 86400.0) {
        seconds -= 86400.0;
        ++jdn;
    }
    // The Julian day number back to the Gregorian calendar.
    const long a = jdn + 32044;
    const long b = (4 * a + 3) / 146097;
    const long c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461;
    const long e = c - 1461 * d / 4;
    const long m = (5 * e + 2) / 153;
    CivilTime t;
    t.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    t.month = static_cast<int>(m + 3 - 12 * (m / 10));
    t.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    t.hour = static_cast<int>(seconds / 3600.0);
    t.minute = static_cast<int>((seconds - t.hour * 3600.0) / 60.0);
    t.second = seconds - t.hour * 3600.0 - t.minute * 60.0;
    return t;
}

double DeltaTSeconds(double y) {
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t - 0.0004473624 * std::pow(t, 4) +
               std::pow(t, 5) / 233174;
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * std::pow(t, 4);
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
               0.00002373599 * std::pow(t, 5);
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

double ApparentSolarLongitude(double jde) {
    const double tau = (jde - kJ2000) / 365250.0;  // Julian millennia from J2000
    const double earth = Series(kL0, tau) + tau * (Series(kL1, tau) + tau * (Series(kL2, tau) +
                                 tau * (Series(kL3, tau) + tau * Series(kL4, tau))));
    const double radius = Series(kR0, tau);
    double lambda = earth + kPi;                  // the sun seen from the Earth
    lambda -= 0.09033 * kArcSecond;               // VSOP87 dynamical ecliptic to FK5
    lambda += NutationInLongitude(tau * 10.0);    // Julian centuries for the nutation
    lambda -= 20.4898 * kArcSecond / radius;      // annual aberration
    return Wrap360(lambda / kDegree);
}

double SolarTermInstant(int year, int term) {
    const double target = SolarTermLongitude(term);
    // 小寒 falls on 5 or 6 January and the terms follow each other every 15.2
    // days or so; each step moves by the longitude still missing at the
    // sun's mean rate, which converges within a few steps.
    double jde = BeijingJulianDate(year, 1, 6) + term * 15.2184;
    for (int i = 0; i < 20; ++i) {
        double missing = target - ApparentSolarLongitude(jde);
        missing -= 360.0 * std::round(missing / 360.0);
        const double step = missing * 365.2422 / 360.0;
        jde += step;
        if (std::abs(step) < 1e-7) break;
    }
    // From dynamical time to universal time, then to Beijing time.
    const CivilTime t = CivilFromBeijing(jde);
    const double deltaT = DeltaTSeconds(t.year + (t.month - 0.5) / 12.0);
    return jde - deltaT / 86400.0 + 8.0 / 24.0;
}

}  // namespace zu::service
