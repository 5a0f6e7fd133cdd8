/* The plug-in's object for programs that load the plug-in library (libtarn-signing-plugin-ie)
 * the way a browser would, with dlopen: create an object, give it a site that reports the
 * browser's current location, pass it request texts and free the response texts it returns.
 * Texts are UTF-16 in the machine's byte order. An object is used by one thread at a time;
 * objects on different threads share the one host. */
#ifndef TARN_SIGNING_PLUGIN_H
#define TARN_SIGNING_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARN_PLUGIN_API __attribute__((visibility("default")))

typedef struct tarn_plugin tarn_plugin;

/* Reports the browser's current location: sets *url and *length (in UTF-16 units) and
 * returns 1, or returns 0 when there is none. The text must stay valid until the callback is
 * called again. */
typedef int (*tarn_plugin_location_callback)(void* context, const uint16_t** url, size_t* length);

/* A new object without a site; NULL when it cannot be created. */
TARN_PLUGIN_API tarn_plugin* tarn_plugin_create(void);

/* Gives the object its site. Returns 0; a NULL callback (no site) returns -1 and keeps the
 * location source set before. */
TARN_PLUGIN_API int tarn_plugin_set_site(tarn_plugin* plugin,
                                         tarn_plugin_location_callback callback, void* context);

/* Relays one request text (length UTF-16 units; NULL counts as empty) and returns the
 * response text, NUL-terminated, its length in *result_length when that is not NULL. Free it
 * with tarn_plugin_free_result. Failures of the request come back as JSON error texts;
 * NULL is returned only when no text could be produced at all. */
TARN_PLUGIN_API uint16_t* tarn_plugin_process_message(tarn_plugin* plugin, const uint16_t* message,
                                                      size_t length, size_t* result_length);

TARN_PLUGIN_API void tarn_plugin_free_result(uint16_t* result);

/* Destroys the object. The host it used keeps serving the other objects. */
TARN_PLUGIN_API void tarn_plugin_release(tarn_plugin* plugin);

#ifdef __cplusplus
}
#endif

#endif
