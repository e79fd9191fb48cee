/*
 * Reports the app's user, server and purchases to the analytics SDK that AnalyticsSdkProvider
 * hands out. OnStart and Init both lead to InitAndroid, which goes past its first check once and
 * on Android alone: it reads the configuration, starts the SDK, then names the user and the
 * server. The purchase calls pass a gate of their own, RecordsCharges. The provider is asked again
 * at each call, and a null answer makes that report a no-op.
 */
#include "services/StagehandTrackerTapDB.h"

#include <cmath>

#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/AnalyticsSdk.h"
#include "services/SHCoreUtils.h"

namespace com::lumora::stagehand {

namespace {
// The configured channel, or the empty text for a configuration without one.
std::string ChannelOf(const QTapdbConfig& config) { return config.Config.TapDB_Tracker_ChannelID.value_or(""); }
}  // namespace

// Rounding matters because a float price often lies just below its decimal: 9.99f is about
// 9.9899998, so the product is about 998.99998 and cutting it would give 998. Halves go away from
// zero.
int64_t ChargeAmountOf(float price) { return std::llround(static_cast<double>(price) * 100.0); }

bool StagehandTrackerTapDB::OnAndroidDevice() const {
  const engine::AppInfo* app = GetEngine().Services().app;
  return app && app->platform == engine::RuntimePlatform::Android;
}

// Tests for any mobile platform, which is wider than the Android test of OnAndroidDevice. Without
// app information nothing is recorded.
bool StagehandTrackerTapDB::RecordsCharges() const {
  const engine::AppInfo* app = GetEngine().Services().app;
  return enableChargeRecord && app && app->isMobilePlatform();
}

void StagehandTrackerTapDB::OnStart() { InitAndroid(); }

void StagehandTrackerTapDB::Init() { InitAndroid(); }

void StagehandTrackerTapDB::InitAndroid() {
  // The flag goes up before the SDK is looked up, so whichever of Init and OnStart comes second
  // returns here, even when the first found no SDK.
  if (m_bInitialized || !OnAndroidDevice()) return;
  m_bInitialized = true;
  mConfig.emplace();
  mConfig->Load(SHCoreUtils::ReadTextFileFromAssets("TapdbConf.json"));
  IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get();
  if (!sdk) {
    engine::Log::Warning("StagehandTrackerTapDB", "no analytics SDK is plugged in; nothing is reported");
    return;
  }
  // The SDK receives the optional channel as it is, while RecordServer below gets empty text for a
  // missing one.
  sdk->Start(mConfig->Config.TapDB_Tracker_AppID, mConfig->Config.TapDB_Tracker_ChannelID,
             SHCoreUtils::GetAppVersion(), true);
  RecordUser();
  RecordServer(ChannelOf(*mConfig));
}

// The fixed name stands in for an unread configuration, not for a missing channel: once read, a
// configuration without one gives empty text.
std::string StagehandTrackerTapDB::GetChannelID() {
  if (!mConfig) return "tidal8";
  return ChannelOf(*mConfig);
}

void StagehandTrackerTapDB::RecordUser() {
  IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get();
  if (!sdk) return;
  // A device CRC of "12ab" gives "android12ab", sent both as the first argument and as the last.
  const std::string userId = "android" + SHCoreUtils::GetDeviceCRC();
  sdk->SetUser(userId, AnalyticsUserType::Registered, AnalyticsSex::Male, 0, userId);
}

void StagehandTrackerTapDB::RecordServer(std::string_view serverName) {
  if (IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get()) sdk->SetServer(serverName);
}

void StagehandTrackerTapDB::OnRecordPurchaseRequest(std::string_view orderId, std::string_view productId, float price,
                                                    std::string_view currencyType, std::string_view paymentMethod) {
  if (!RecordsCharges()) return;
  engine::Log::Warning("Tapdb::OnRecordPurchaseRequest()");
  if (IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get())
    sdk->OnChargeRequest(orderId, productId, ChargeAmountOf(price), currencyType, 1, paymentMethod);
}

// The order id alone is passed on; the product id is ignored, as in OnRecordPurchaseFail.
void StagehandTrackerTapDB::OnRecordPurchaseSuccess(std::string_view orderId, std::string_view) {
  if (!RecordsCharges()) return;
  engine::Log::Warning("Tapdb::OnRecordPurchaseSuccsee()");
  if (IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get()) sdk->OnChargeSuccess(orderId);
}

void StagehandTrackerTapDB::OnRecordPurchaseFail(std::string_view orderId, std::string_view) {
  if (!RecordsCharges()) return;
  engine::Log::Warning("Tapdb::OnRecordPurchaseFail()");
  if (IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get()) sdk->OnChargeFail(orderId, "Fail");
}

void StagehandTrackerTapDB::OnRecordPurchaseSuccessOnly(std::string_view orderId, std::string_view productId,
                                                        float price, std::string_view currencyType,
                                                        std::string_view paymentMethod) {
  if (!RecordsCharges()) return;
  engine::Log::Warning("Tapdb::OnRecordPurchaseSuccessOnly()");
  if (IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get())
    sdk->OnChargeSuccessOnly(orderId, productId, ChargeAmountOf(price), currencyType, 1, paymentMethod);
}

void StagehandTrackerTapDB::OnDestroyed() {
  // Only a started SDK is stopped (which happens on the Android device only).
  if (!m_bInitialized) return;
  if (IAnalyticsSdk* sdk = AnalyticsSdkProvider::Get()) sdk->Stop();
}

}  // namespace com::lumora::stagehand
