// SDL 2.26's Web Audio driver expects two helpers that Emscripten 3.1.6 leaves out: it resumes its
// audio context through autoResumeAudioContext (browsers start one suspended until the player's
// first touch, click or key, so it is resumed at the first of those), and it calls the program's
// audio callback through dynCall (kept out of a build that does not ask for dynamic calls).
function autoResumeAudioContext(ctx) {
  if (!ctx || ctx.state !== 'suspended' || typeof document === 'undefined') return;
  const events = ['keydown', 'mousedown', 'touchstart', 'touchend', 'pointerdown'];
  const resume = function() {
    ctx.resume().then(function() {
      events.forEach(function(e) { document.removeEventListener(e, resume, true); });
    });
  };
  events.forEach(function(e) { document.addEventListener(e, resume, true); });
}

function dynCall(sig, ptr, args) {
  return getWasmTableEntry(ptr).apply(null, args || []);
}
