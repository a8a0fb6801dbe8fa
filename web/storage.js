// The player's saves and the navigation meshes the game builds live in the browser's IndexedDB,
// under the folders the game is given as its data and cache folders. They are read before the game
// starts; after that they are written half a second after the game last wrote to them (a store's
// commit, a mesh kept: a burst of writes is one), and whenever the page is hidden, when a phone may
// end it without warning.
var patrolStorage = {
  folders: ['/patrol/data', '/patrol/cache'],
  writing: false,
  again: false,
  timer: 0,
  writes: 0, // writes to IndexedDB that finished, for the browser test
  // Writes what changed since the last write; a write asked for during one follows it.
  write: function () {
    clearTimeout(patrolStorage.timer);
    patrolStorage.timer = 0;
    if (patrolStorage.writing) {
      patrolStorage.again = true;
      return;
    }
    patrolStorage.writing = true;
    FS.syncfs(false, function (error) {
      patrolStorage.writing = false;
      if (error) console.error('patrol: the saved game could not be written to the browser\'s storage: ' + error);
      else ++patrolStorage.writes;
      if (patrolStorage.again) {
        patrolStorage.again = false;
        patrolStorage.write();
      }
    });
  },
  writeSoon: function () {
    clearTimeout(patrolStorage.timer);
    patrolStorage.timer = setTimeout(patrolStorage.write, 500);
  },
  // Whether a file at `path` is one that IndexedDB keeps.
  kept: function (path) {
    return patrolStorage.folders.some(function (folder) { return path.startsWith(folder + '/'); });
  },
};
Module['patrolStorage'] = patrolStorage;
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  // The game finds its cache folder as on a desktop.
  ENV['XDG_CACHE_HOME'] = '/patrol/cache';
  patrolStorage.folders.forEach(function (folder) {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
  });
  // Every change the game makes to a kept file passes through one of these.
  ['write', 'truncate', 'ftruncate', 'rename', 'unlink'].forEach(function (name) {
    var change = FS[name];
    FS[name] = function (target) {
      var result = change.apply(this, arguments);
      var path = typeof target === 'string' ? target : target && target.path;
      if (typeof target === 'number') path = (FS.getStream(target) || {}).path;
      if (path && patrolStorage.kept(path)) patrolStorage.writeSoon();
      return result;
    };
  });
  addRunDependency('patrol-storage');
  FS.syncfs(true, function (error) {
    if (error) console.error('patrol: the saved game could not be read from the browser\'s storage: ' + error);
    removeRunDependency('patrol-storage');
  });
});
addEventListener('pagehide', function () { patrolStorage.write(); });
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') patrolStorage.write();
});
