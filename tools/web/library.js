// JavaScript the program links (emcc --js-library): SDL's browser audio calls two runtime helpers
// that only the runtime's own SDL port would otherwise pull in.
mergeInto(LibraryManager.library, {
  ml_web_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  ml_web_runtime: function () {},
});
