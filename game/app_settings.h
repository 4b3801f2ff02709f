// The app's web addresses, in one place. The package identifier comes from the platform
// (eng::packageId()), never from here.
#pragma once

namespace coal::game::app_settings {

// Host of the app store's web pages; the rating page is
// https://<kStoreHost>/store/apps/details?id=<package>.
inline constexpr const char* kStoreHost = "play.google.com";

// The app's details page in the store app: <kStoreAppDetails><package>.
inline constexpr const char* kStoreAppDetails = "market://details?id=";

// Host of the maker's web page, opened from the privacy panel: https://<kMakerHost>/.
inline constexpr const char* kMakerHost = "coalhaul.example";

}  // namespace coal::game::app_settings
