// The library's C interface: the stand-in for the COM class on systems without COM.
// No exception ever leaves it.
#include "tarnsigningplugin.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "allowedsites.h"
#include "signingplugin.h"

// Handle given to C callers. It wraps one SigningPlugin, and tarn_plugin_release deletes it.
struct tarn_plugin {
    SigningPlugin object;
};

namespace {

// The allow-list is read while the library loads.
[[maybe_unused]] const AllowedSites& allowListAtLoad = AllowedSites::getInstance();

// Adapts the C location callback to IBrowserSite. The callback and context are stored as given and
// called on each location query.
class CallbackSite : public IBrowserSite {
public:
    CallbackSite(tarn_plugin_location_callback callback, void* context)
        : callback(callback), context(context) {}

    std::optional<std::u16string> locationUrl() override {
        const uint16_t* url = nullptr;
        size_t length = 0;
        // A zero return or a null text means no location. The text is copied at once, because it
        // stays valid only until the next callback.
        if (callback(context, &url, &length) == 0 || url == nullptr) return std::nullopt;
        return std::u16string(url, url + length);
    }

private:
    tarn_plugin_location_callback callback;
    void* context;
};

}  // namespace

extern "C" {

tarn_plugin* tarn_plugin_create(void) {
    try {
        // Any exception while constructing the plug-in becomes NULL, so none crosses the C
        // boundary.
        return new tarn_plugin{SigningPlugin()};
    } catch (...) {
        return nullptr;
    }
}

int tarn_plugin_set_site(tarn_plugin* plugin, tarn_plugin_location_callback callback,
                         void* context) {
    if (plugin == nullptr) return -1;
    try {
        std::shared_ptr<IBrowserSite> site;
        if (callback != nullptr) site = std::make_shared<CallbackSite>(callback, context);
        // The result code follows setSite's answer; any exception becomes -1.
        return plugin->object.setSite(std::move(site)) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

uint16_t* tarn_plugin_process_message(tarn_plugin* plugin, const uint16_t* message, size_t length,
                                      size_t* result_length) {
    if (plugin == nullptr) return nullptr;
    try {
        const std::u16string request =
            message == nullptr ? std::u16string() : std::u16string(message, message + length);
        const std::u16string response = plugin->object.processMessage(request);
        // One extra unit holds the terminating zero. For example, a 5-unit response takes (5 + 1)
        // × 2 = 12 bytes.
        auto* result =
            static_cast<uint16_t*>(std::malloc((response.size() + 1) * sizeof(uint16_t)));
        // On allocation failure, NULL is returned and *result_length is left untouched.
        if (result == nullptr) return nullptr;
        std::memcpy(result, response.data(), response.size() * sizeof(uint16_t));
        result[response.size()] = 0;
        if (result_length != nullptr) *result_length = response.size();
        return result;
    } catch (...) {
        return nullptr;
    }
}

void tarn_plugin_free_result(uint16_t* result) {
    // The result came from malloc, so free releases it; freeing NULL does nothing.
    std::free(result);
}

void tarn_plugin_release(tarn_plugin* plugin) {
    delete plugin;
}

}  // extern "C"
