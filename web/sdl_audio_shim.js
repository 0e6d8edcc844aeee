// SDL 2.26's Web Audio driver resumes its audio context through this helper, which newer
// Emscriptens provide and 3.1.6 does not: browsers start an audio context suspended until the
// player's first touch, click or key, so it is resumed at the first of those.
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
