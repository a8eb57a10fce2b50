// Runs before the program: the reader's files live in the browser's storage (IndexedDB) under
// /data, read in before main starts and written back after every file the program finishes
// writing, so that a closed tab loses nothing the program has said it saved.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('quillon-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('quillon: the saved files could not be read: ' + error);
    populated = true;
    removeRunDependency('quillon-data');
  });
  // The story's folder is the program's to read only: what the reader writes goes to /data.
  var readOnly = function (path) {
    var stat = FS.stat(path);
    if (FS.isDir(stat.mode)) {
      FS.readdir(path).forEach(function (name) {
        if (name !== '.' && name !== '..') readOnly(path + '/' + name);
      });
      FS.chmod(path, 365 /* 0555 */);
    } else {
      FS.chmod(path, 292 /* 0444 */);
    }
  };
  Module['quillonStoryReadOnly'] = function () { readOnly('/story'); };
  var syncing = false, again = false;
  var sync = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('quillon: a saved file could not be stored: ' + error);
      if (again) { again = false; sync(); }
      if (!syncing && Module['onQuillonSynced']) Module['onQuillonSynced']();
    });
  };
  // Reading the storage in writes each file it finds: those need no writing back.
  var populated = false;
  var inData = function (path) {
    return populated && typeof path === 'string' && path.indexOf('/data/') === 0;
  };
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename(from, to);
    if (inData(to)) sync();
  };
  var close = FS.close;
  FS.close = function (stream) {
    var written = stream.path && inData(stream.path) && (stream.flags & 3) !== 0;
    close(stream);
    if (written) sync();
  };
  var unlink = FS.unlink;
  FS.unlink = function (path) {
    unlink(path);
    if (inData(path)) sync();
  };
});
// The packed story is in place once the runtime is up, just before main.
(function () {
  var initialized = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    Module['quillonStoryReadOnly']();
    if (initialized) initialized();
  };
})();
// SDL's Web Audio backend asks the runtime to resume its audio context on the reader's first
// key or touch (browsers start it suspended); emscripten 3.1.6 has no such helper yet.
var autoResumeAudioContext = function (context, elements) {
  var targets = elements || [document, Module['canvas']];
  ['keydown', 'mousedown', 'touchstart'].forEach(function (event) {
    targets.forEach(function (target) {
      if (!target) return;
      target.addEventListener(event, function () {
        if (context.state === 'suspended') context.resume();
      }, { once: true });
    });
  });
};
// The page notes when its first frame has been shown, in milliseconds since it began to load
// (Module.quillonFirstFrame, and a performance mark): the first task that draws, then the next
// paint, after which the next task runs.
(function () {
  var canvas = Module['canvas'];
  if (!canvas) return;
  var getContext = canvas.getContext;
  canvas.getContext = function () {
    var context = getContext.apply(canvas, arguments);
    if (!context || context.quillonWatched) return context;
    context.quillonWatched = true;
    var drawElements = context.drawElements;
    context.drawElements = function () {
      context.drawElements = drawElements;
      requestAnimationFrame(function () {
        setTimeout(function () {
          Module['quillonFirstFrame'] = performance.now();
          performance.mark('quillon-first-frame');
        }, 0);
      });
      return drawElements.apply(context, arguments);
    };
    return context;
  };
})();
