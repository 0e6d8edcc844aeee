/*
 * Lets C++ reach the browser page: small JavaScript functions read the canvas, start a download or
 * fill an object on Module, and the public functions pass them C strings and numbers. These calls
 * run synchronously, so the strings need to live only until they return.
 */
#include "platform/web/page.h"

#include <emscripten.h>

// web/save_store.js: copies the save's folder to the browser's storage.
extern "C" void sg_save_flush(const char* savePath);

namespace sg::web {

namespace {

// CSS pixels times the device ratio: 390 wide at ratio 3 gives 1170. A collapsed canvas still
// reports 1, never 0.
EM_JS(int, canvas_width, (), {
  const c = Module["canvas"];
  return Math.max(1, Math.round(c.clientWidth * (window.devicePixelRatio || 1)));
});
EM_JS(int, canvas_height, (), {
  const c = Module["canvas"];
  return Math.max(1, Math.round(c.clientHeight * (window.devicePixelRatio || 1)));
});

// Wraps the file's bytes in a Blob, always typed as PNG, and clicks a temporary link named after
// the last path segment. The URL is released ten seconds later, leaving the download time to
// start.
EM_JS(void, offer_download, (const char* path), {
  const p = UTF8ToString(path);
  const data = FS.readFile(p);
  const url = URL.createObjectURL(new Blob([data], {
    type:
      "image/png"
  }));
  const a = document.createElement("a");
  a.href = url;
  a.download = p.substring(p.lastIndexOf("/") + 1);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(
      function() { URL.revokeObjectURL(url); }, 10000);
});

// Shifting the pointer by 2 turns a byte address into a float index: 4096 becomes 1024.
EM_JS(void, publish_state,
      (const char* scene, const char* shown, const char* screen, const char* held, const float* player, double frames,
       double drawn),
      {
        const names = function(p) {
          return UTF8ToString(p).split(" ").filter(function(n) { return n.length > 0; });
        };
        Module["gameState"] = {
          scene : UTF8ToString(scene),
          shown : names(shown),
          screen : UTF8ToString(screen),
          held : names(held),
          player : player ? [ HEAPF32[player >> 2], HEAPF32[(player >> 2) + 1], HEAPF32[(player >> 2) + 2] ] : null,
          frames : frames,
          drawn : drawn
        };
      });

}  // namespace

void publishState(const std::string& scene, const std::string& shown, const std::string& screen,
                  const std::string& held, const float* player, long long frames, long long drawn) {
  // Counts cross as doubles, exact up to 2^53, since a JavaScript number cannot hold every 64-bit
  // integer.
  publish_state(scene.c_str(), shown.c_str(), screen.c_str(), held.c_str(), player, static_cast<double>(frames),
                static_cast<double>(drawn));
}

void canvasSize(int& width, int& height) {
  width = canvas_width();
  height = canvas_height();
}

void offerDownload(const std::string& path) { offer_download(path.c_str()); }

void flushSave(const std::string& savePath) { sg_save_flush(savePath.c_str()); }

}  // namespace sg::web
