// Start-up of the game in its page, run before the program (emcc --pre-js).
// - The save folder /save lives in IndexedDB (IDBFS): read back before main starts, and copied
//   there after every save (Module.mlPersist, called by the program's atomic write).
// - The music is not in the packed data: each track is fetched after start-up into /audio/music,
//   whole, under a temporary name and renamed, so the game never reads half a file.
// - Module.arguments: the page's query ?arg=--seed&arg=5 (one word each) goes to the command line.

Module.arguments = Module.arguments || new URLSearchParams(location.search).getAll('arg');

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('ml-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('marchlands: the saved campaign could not be read from this browser: ' + err);
    removeRunDependency('ml-save');
  });
});

// One copy to IndexedDB at a time; a save during a copy asks for one more after it.
Module.mlSaves = { copies: 0, pending: false, running: false, error: null };
Module.mlPersist = function () {
  var s = Module.mlSaves;
  if (s.running) {
    s.pending = true;
    return;
  }
  s.running = true;
  FS.syncfs(false, function (err) {
    s.running = false;
    s.copies++;
    s.error = err ? String(err) : null;
    if (err) console.warn('marchlands: the campaign could not be kept in this browser: ' + err);
    if (s.pending) {
      s.pending = false;
      Module.mlPersist();
    }
  });
};

Module.mlMusic = { fetched: 0, total: 0, failed: 0 };
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  var names = [];
  try {
    FS.readFile('/audio/clips.txt', { encoding: 'utf8' }).split('\n').forEach(function (line) {
      var name = line.split(' ')[0];
      if (name.indexOf('music/') === 0) names.push(name);
    });
  } catch (e) {
    console.warn('marchlands: no clip list: ' + e);
  }
  Module.mlMusic.total = names.length;
  try { FS.mkdir('/audio/music'); } catch (e) {}
  (function next(i) {
    if (i >= names.length) return;
    fetch(names[i] + '.wav').then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (buf) {
      var path = '/audio/' + names[i] + '.wav';
      FS.writeFile(path + '.part', new Uint8Array(buf));
      FS.rename(path + '.part', path);
      Module.mlMusic.fetched++;
    }).catch(function (e) {
      Module.mlMusic.failed++;
      console.warn('marchlands: no music ' + names[i] + ': ' + e);
    }).then(function () { next(i + 1); });
  })(0);
});
