// The install-attribution SDK as the game uses it: started once with an app token and an
// environment, then handed one ad-revenue record per paid impression.
//
// FileAttribution is the stand-in this build ships: it keeps the records of the run and, when
// given a directory, appends each as one JSON line to a file there, rewriting the file
// crash-safe (an interruption leaves the file as it was before that record). The app token is
// kept only to know the SDK was started: it is never logged and never written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

enum class AttributionEnvironment { Sandbox, Production };
std::string_view attributionEnvironmentName(AttributionEnvironment e);

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
};

// The attribution SDK's identifier for revenue reported from the ad-mediation SDK.
inline constexpr std::string_view kMediationRevenueSource = "ad_mediation_sdk";

struct AdRevenueRecord {
    std::string source;
    double revenue = 0;
    std::string currency;
    std::string adNetwork;
    std::string adUnit;
    std::string placement;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void start(const AttributionConfig& config) = 0;
    virtual void trackAdRevenue(const AdRevenueRecord& record) = 0;
};

// One record as a JSON object on one line (no newline).
std::string adRevenueJson(const AdRevenueRecord& r, AttributionEnvironment environment);

class FileAttribution : public AttributionSdk {
public:
    static constexpr std::string_view kDefaultFile = "attribution.jsonl";

    // Without a valid directory the records are kept in memory only.
    explicit FileAttribution(files::Directory directory = {}, std::string fileName = std::string(kDefaultFile));

    void start(const AttributionConfig& config) override;
    // Before start the record is held and written when the SDK starts.
    void trackAdRevenue(const AdRevenueRecord& record) override;

    bool started() const { return started_; }
    AttributionEnvironment environment() const { return environment_; }
    // Every record tracked in this run, in order.
    const std::vector<AdRevenueRecord>& records() const { return records_; }
    // Records that could not be written yet (held before start, or a failed write).
    std::size_t unwritten() const { return records_.size() - written_; }

private:
    void flush();
    files::Directory directory_;
    std::string fileName_;
    bool started_ = false;
    AttributionEnvironment environment_ = AttributionEnvironment::Sandbox;
    std::vector<AdRevenueRecord> records_;
    std::size_t written_ = 0;
    bool warned_ = false;
};

}  // namespace platform
