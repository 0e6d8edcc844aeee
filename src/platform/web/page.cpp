#include "platform/web/page.h"

#include <emscripten.h>

namespace sg::web {

namespace {

EM_JS(int, canvas_width, (), {
  const c = Module["canvas"];
  return Math.max(1, Math.round(c.clientWidth * (window.devicePixelRatio || 1)));
});
EM_JS(int, canvas_height, (), {
  const c = Module["canvas"];
  return Math.max(1, Math.round(c.clientHeight * (window.devicePixelRatio || 1)));
});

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

// One copy at a time; a flush asked for meanwhile runs once the copy ends. The page (index.html)
// shows `Module.saveState` and the tests read it: how many flushes finished, and the last error.
EM_JS(void, flush_save, (), {
  const s = Module["saveState"] || (Module["saveState"] = {busy : false, again : false, flushed : 0, error : ""});
  if (s.busy) {
    s.again = true;
    return;
  }
  s.busy = true;
  FS.syncfs(
      false, function run(err) {
        s.error = err ? String(err) : "";
        s.flushed++;
        if (s.again) {
          s.again = false;
          FS.syncfs(false, run);
          return;
        }
        s.busy = false;
      });
});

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
  publish_state(scene.c_str(), shown.c_str(), screen.c_str(), held.c_str(), player, static_cast<double>(frames),
                static_cast<double>(drawn));
}

void canvasSize(int& width, int& height) {
  width = canvas_width();
  height = canvas_height();
}

void offerDownload(const std::string& path) { offer_download(path.c_str()); }

void flushSave() { flush_save(); }

}  // namespace sg::web
