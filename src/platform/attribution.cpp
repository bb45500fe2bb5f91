/*
 * Turns ad-revenue records into JSON lines and appends them to a file once the SDK has been
 * started. Records collect in memory in arrival order, and written_ counts how many from the front
 * are dealt with, so a flush takes up where the last successful one ended. Both starting and
 * tracking lead to that flush, and a failed write leaves the count alone, so the next flush tries
 * the same records again.
 */
#include "platform/attribution.h"

#include <cstdio>

#include "platform/log.h"
#include "platform/text_numbers.h"

namespace platform {

namespace {

std::string jsonNumber(double v) {
    char buf[32];
    // Ten significant digits are kept: 0.0123456789012 becomes 0.0123456789.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

std::string_view attributionEnvironmentName(AttributionEnvironment e) {
    return e == AttributionEnvironment::Sandbox ? "sandbox" : "production";
}

std::string adRevenueJson(const AdRevenueRecord& r, AttributionEnvironment environment) {
    return "{\"source\":" + text::jsonQuoted(r.source) + ",\"revenue\":" + jsonNumber(r.revenue) +
           ",\"currency\":" + text::jsonQuoted(r.currency) + ",\"network\":" + text::jsonQuoted(r.adNetwork) +
           ",\"unit\":" + text::jsonQuoted(r.adUnit) + ",\"placement\":" + text::jsonQuoted(r.placement) +
           ",\"environment\":" + text::jsonQuoted(attributionEnvironmentName(environment)) + "}";
}

FileAttribution::FileAttribution(files::Directory directory, std::string fileName)
    : directory_(std::move(directory)), fileName_(std::move(fileName)) {}

void FileAttribution::start(const AttributionConfig& config) {
    // A second start is ignored, so the first environment holds for the run.
    if (started_) return;
    started_ = true;
    environment_ = config.environment;
    log::write("Attribution started in the " + std::string(attributionEnvironmentName(environment_)) + " environment");
    flush();
}

void FileAttribution::trackAdRevenue(const AdRevenueRecord& record) {
    records_.push_back(record);
    if (started_) flush();
}

// Appends every unwritten record: the whole file is rewritten crash-safe with the new lines at
// its end, so a kill during the write leaves the file as it was.
void FileAttribution::flush() {
    // With nowhere to write, records count as done and unwritten() drops to 0.
    if (!directory_.valid()) {
        written_ = records_.size();
        return;
    }
    if (written_ == records_.size()) return;
    files::Bytes bytes = directory_.read(fileName_).value_or(files::Bytes{});
    if (!bytes.empty() && bytes.back() != '\n') bytes.push_back('\n');
    // With written_ at 2 and 5 records, indexes 2 to 4 are appended.
    for (std::size_t i = written_; i < records_.size(); ++i) {
        std::string line = adRevenueJson(records_[i], environment_) + "\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    std::string error;
    if (directory_.write(fileName_, bytes, &error)) {
        written_ = records_.size();
        warned_ = false;
    } else if (!warned_) {
        // A run of failures logs one message; a success rearms it.
        warned_ = true;
        log::write("Attribution records not written: " + error);
    }
}

}  // namespace platform
