// The host's JSON values: any text is parsed without fault; what parses is written, and the
// written text reads back to the same text, up to the last bit of a number; typed access never
// trips its checks when guarded by has<T>; the request validation of "sign" and "user_details"
// throws only the error model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "baseexception.h"
#include "jsonxx.h"
#include "signrequest.h"
#include "userdetails.h"

namespace {

template <class Container, class Key>
void touchMember(const Container& container, const Key& key) {
    // Exactly one kind holds for a parsed value.
    int kinds = 0;
    if (container.template has<jsonxx::String>(key)) {
        ++kinds;
        (void)container.template get<jsonxx::String>(key).size();
    }
    if (container.template has<jsonxx::Number>(key)) {
        ++kinds;
        (void)container.template get<jsonxx::Number>(key);
    }
    if (container.template has<jsonxx::Boolean>(key)) {
        ++kinds;
        (void)container.template get<jsonxx::Boolean>(key);
    }
    if (container.template has<jsonxx::Null>(key)) ++kinds;
    if (container.template has<jsonxx::Array>(key)) ++kinds;
    if (container.template has<jsonxx::Object>(key)) ++kinds;
    if (kinds != 1) std::abort();
}

// Visits every value, without recursion: nesting is as deep as the parser allows.
void touchEverything(const jsonxx::Object& root) {
    std::vector<const jsonxx::Object*> objects{&root};
    std::vector<const jsonxx::Array*> arrays;
    while (!objects.empty() || !arrays.empty()) {
        if (!objects.empty()) {
            const jsonxx::Object* object = objects.back();
            objects.pop_back();
            for (const auto& member : object->kv_map()) {
                touchMember(*object, member.first);
                if (object->has<jsonxx::Object>(member.first))
                    objects.push_back(&object->get<jsonxx::Object>(member.first));
                if (object->has<jsonxx::Array>(member.first))
                    arrays.push_back(&object->get<jsonxx::Array>(member.first));
            }
            // A key that is not there holds no kind.
            const std::string absent =
                "\x01"
                "absent";
            if (object->kv_map().count(absent) == 0 && object->has<jsonxx::String>(absent))
                std::abort();
        } else {
            const jsonxx::Array* array = arrays.back();
            arrays.pop_back();
            for (std::size_t i = 0; i < array->size(); ++i) {
                touchMember(*array, i);
                if (array->has<jsonxx::Object>(i))
                    objects.push_back(&array->get<jsonxx::Object>(i));
                if (array->has<jsonxx::Array>(i)) arrays.push_back(&array->get<jsonxx::Array>(i));
            }
            if (array->has<jsonxx::Null>(array->size())) std::abort();
        }
    }
}

// The text with every run of number characters cut to "#": what must not change at all.
std::string skeleton(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool numeric =
            (c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '+' || c == '-' || c == '.';
        if (!numeric) {
            out += c;
        } else if (out.empty() || out.back() != '#') {
            out += '#';
        }
    }
    return out;
}

void validateAsRequest(jsonxx::Object& request) {
    try {
        SignRequest(request).validate();
    } catch (const BaseException&) {
    }
    if (!request.has<jsonxx::Object>("user_details")) return;
    try {
        UserDetails::fromJson(request.get<jsonxx::Object>("user_details"));
    } catch (const BaseException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    jsonxx::Object object;
    if (!object.parse(text)) return 0;
    touchEverything(object);
    validateAsRequest(object);

    // The written text reads back. Its numbers have 16 significant digits, which do not tell
    // every double from its neighbours ("1e+23" reads back as 9.999999999999999e+22), so a
    // number may move by its last bit once; after that the text stays as it is.
    const std::string written = object.json();
    jsonxx::Object again;
    if (!again.parse(written)) std::abort();
    const std::string rewritten = again.json();
    jsonxx::Object third;
    if (!third.parse(rewritten) || third.json() != rewritten) std::abort();
    if (skeleton(rewritten) != skeleton(written)) std::abort();
    return 0;
}
