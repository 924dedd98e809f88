// Decoding a 5,000-student roll and a 5,000-row fee list into records, beside
// the bare JSON parse of the same bytes.
//
//   bench_decode [rounds]
//
// "parse" is bytes to a JSON value with the default allocator; "parse
// (arena)" the same into the one arena a reply gets; "decode" is bytes to
// records through the arena (the value freed), which is what a service call
// does, and "decode (heap)" the same through the default allocator, as
// replies were decoded before; "decode (kept)" the same into arena memory
// kept from round to round, as the client's decoding workers keep theirs;
// "decode (stream)" the same with the bytes written to a stream parser in
// the client's read pieces of 128 KiB, as the client parses a reply while
// it arrives.
// The ratios are to the bare parse, taken round by round. The allocator is
// set up as the client sets it up (large blocks in pages of their own);
// "--default-allocator" leaves glibc's defaults.

#include "core/json.h"
#include "core/memory.h"
#include "models/fees.h"
#include "models/student.h"

#include <boost/json/stream_parser.hpp>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace ilv;

namespace {

constexpr int kRows = 5000;

QByteArray studentsReply()
{
    json::array rows;
    for (int n = 0; n < kRows; ++n) {
        json::object o;
        const std::string i = std::to_string(n);
        o["_id"] = "stu" + i;
        o["instituteId"] = "OAK-" + i;
        o["ilvaranId"] = "student.name" + i;
        o["fullName"] = "Student Name " + i;
        o["rollNo"] = std::to_string(1 + n % 40);
        o["email"] = n % 3 ? json::value("student" + i + "@mail.example") : json::value("");
        o["phone"] = "+91 99" + std::to_string(10000000 + n);
        o["gender"] = n % 2 ? "male" : "female";
        o["dateOfBirth"] = "2012-03-04T00:00:00.000Z";
        o["bloodGroup"] = "B+";
        o["category"] = "General";
        o["className"] = std::to_string(1 + n % 10);
        o["section"] = "A";
        o["academicYear"] = "2025-26";
        o["admissionDate"] = "2019-06-02";
        o["exitDate"] = nullptr;
        o["previousSchool"] = n % 4 ? "" : "Little Flower School";
        o["fatherName"] = "Father Name " + i;
        o["motherName"] = "Mother Name " + i;
        o["guardianName"] = "";
        o["guardianPhone"] = "+91 98" + std::to_string(20000000 + n);
        o["emergencyContact"] = "";
        o["address"] = std::to_string(n % 200) + " Lakeview Road";
        o["city"] = "Pune";
        o["state"] = "Maharashtra";
        o["pincode"] = 411001 + n % 50;
        o["notes"] = "";
        o["status"] = n % 31 ? "active" : "inactive";
        o["aadhaar"] = std::to_string(400000000000LL + n);
        o["nationality"] = "Indian";
        o["photo"] = nullptr;
        o["account"] = json::object{{"ilvaranId", "student.name" + i}};
        rows.push_back(std::move(o));
    }
    return dec::serialize(json::object{{"students", std::move(rows)}});
}

QByteArray feesReply()
{
    json::array rows;
    for (int n = 0; n < kRows; ++n) {
        const std::string i = std::to_string(n);
        json::array terms, payments;
        for (int t = 1; t <= 4; ++t) {
            const bool paid = t <= 1 + n % 3;
            terms.push_back(json::object{{"name", "Term " + std::to_string(t)},
                                         {"startDate", "2025-0" + std::to_string(t + 5) + "-01"},
                                         {"dueDate", "2025-0" + std::to_string(t + 5) + "-30"},
                                         {"remarks", t == 1 ? "Includes admission kit" : ""},
                                         {"concession", n % 19 == 0 && t == 2 ? "merit" : ""},
                                         {"amount", 9750},
                                         {"paid", paid}});
            if (paid)
                payments.push_back(json::object{{"date", "2025-06-13T10:00:00.000Z"},
                                                {"mode", "UPI"},
                                                {"termName", "Term " + std::to_string(t)},
                                                {"amount", 9750},
                                                {"note", ""}});
        }
        json::object o;
        o["_id"] = "stu" + i;
        o["fullName"] = "Student Name " + i;
        o["instituteId"] = "OAK-" + i;
        o["rollNo"] = std::to_string(1 + n % 40);
        o["className"] = std::to_string(1 + n % 10);
        o["section"] = "A";
        o["academicYear"] = "2025-26";
        o["status"] = n % 3 ? "pending" : "overdue";
        o["totalFee"] = 39000;
        o["discount"] = n % 19 ? 0 : 4875;
        o["net"] = 39000;
        o["paid"] = 9750 * (1 + n % 3);
        o["balance"] = 39000 - 9750 * (1 + n % 3);
        o["nextDue"] = 9750;
        o["nextDueDate"] = "2025-09-30";
        o["terms"] = std::move(terms);
        o["payments"] = std::move(payments);
        rows.push_back(std::move(o));
    }
    json::object summary{{"students", kRows},        {"net", 195000000}, {"collected", 97500000}, {"balance", 97500000},
                         {"overdueAmount", 1000000}, {"paid", 0},        {"pending", kRows},      {"overdue", 1667}};
    return dec::serialize(json::object{{"rows", std::move(rows)}, {"summary", std::move(summary)}});
}

double seconds(const std::function<std::size_t()> &run, std::size_t &sink)
{
    const auto t0 = std::chrono::steady_clock::now();
    sink += run();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each round times the bare parse, the parse into the reply's arena, and the
// records decoded from either, back to back (the order turning from round to
// round), so that the ratios compare runs made under the same load.
void report(const char *name, const QByteArray &bytes, int rounds,
            const std::function<std::size_t(const json::value &)> &records)
{
    const json::string_view text(bytes.constData(), size_t(bytes.size()));
    const size_t keptSize = 2 * size_t(bytes.size()) + 4096;
    const std::unique_ptr<unsigned char[]> kept(new unsigned char[keptSize]);
    const std::vector<std::function<std::size_t()>> runs = {
        [text] { return json::parse(text).as_object().size(); },
        [&bytes] { return dec::parse(bytes).as_object().size(); },
        [text, &records] { return records(json::parse(text)); },
        [&bytes, &records] { return records(dec::parse(bytes)); },
        [&bytes, &records, &kept, keptSize] {
            json::monotonic_resource arena(kept.get(), keptSize);
            return records(dec::parse(bytes, arena));
        },
        [&bytes, &records, &kept, keptSize] {
            json::monotonic_resource arena(kept.get(), keptSize);
            json::stream_parser parser;
            parser.reset(&arena);
            constexpr qsizetype kPiece = 128 * 1024;
            for (qsizetype at = 0; at < bytes.size(); at += kPiece)
                parser.write(bytes.constData() + at, size_t(std::min(kPiece, bytes.size() - at)));
            parser.finish();
            return records(parser.release());
        },
    };
    std::vector<std::vector<double>> t(runs.size());
    std::vector<double> ratio, heapRatio, keptRatio, streamRatio;
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < runs.size(); ++k) {
            const size_t at = (k + size_t(r)) % runs.size();
            t[at].push_back(seconds(runs[at], sink));
        }
        ratio.push_back(t[3].back() / t[0].back());
        heapRatio.push_back(t[2].back() / t[0].back());
        keptRatio.push_back(t[4].back() / t[0].back());
        streamRatio.push_back(t[5].back() / t[0].back());
    }
    if (sink == 0)
        std::fprintf(stderr, "nothing decoded\n");
    const double mb = double(bytes.size()) / 1e6;
    const char *names[] = {"parse", "parse (arena)", "decode (heap)", "decode", "decode (kept)", "decode (stream)"};
    std::printf("%s: %d records, %.2f MB, medians of %d interleaved rounds\n", name, kRows, mb, rounds);
    for (size_t k = 0; k < runs.size(); ++k) {
        const double m = median(t[k]);
        std::printf("  %-14s %8.2f ms  %10.0f records/s  %7.1f MB/s\n", names[k], m * 1e3, kRows / m, mb / m);
    }
    std::printf("  ratio          %.2f decode / parse (%.2f to %.2f); %.2f decode (heap) / parse; %.2f decode (kept) / "
                "parse; %.2f decode (stream) / parse\n",
                median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()), median(heapRatio), median(keptRatio),
                median(streamRatio));
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 31;
    bool clientAllocator = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--default-allocator") == 0)
            clientAllocator = false;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    if (clientAllocator)
        memory::setUpAllocator();
    std::printf("allocator: %s\n", clientAllocator ? "as the client sets it up" : "glibc's defaults");

    const QByteArray students = studentsReply();
    report("students", students, rounds, [](const json::value &v) {
        return std::size_t(dec::records<Student>(dec::asObject(v), "students").size());
    });

    const QByteArray fees = feesReply();
    report("fees", fees, rounds,
           [](const json::value &v) { return std::size_t(FeesView::fromJson(dec::asObject(v)).rows.size()); });
    return 0;
}
