// What SDL's audio for the browser calls from its own JavaScript (the context woken at the first touch, the
// mixer's callback). Emscripten's own SDL port would pull these in; SDL built from its sources does not.
mergeInto(LibraryManager.library, {
  horde_sdl_audio_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
  horde_sdl_audio_needs: function () {},
});
