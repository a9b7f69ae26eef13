// The page's half of the browser build, compiled into lanerunner.js ahead of the game (emcc --pre-js): the canvas,
// the command line from the address, the profile folder on IndexedDB, sound unlocked by the first touch or key
// and held while the tab is hidden, and the page's messages. docs/web.md describes it.
//
// Module.laneRunner is what the page and the browser test can reach:
//   saveProfile()   copies the profile folder into IndexedDB (the game calls it after every committed write)
//   whenSaved()     a promise that settles once no copy is running or waiting
//   saves, saveFailures, lastSaveError   how the copies went
//   firstFrameMs    milliseconds from the page's start to the game's first drawn frame (set by frameDrawn())
//   content()       the packed content files: [{path, size}]

var laneRunnerProfileFolder = '/profile';

Module['canvas'] = Module['canvas'] || document.getElementById('canvas');

// The testing options a page address may carry (index.html?events&seed=7): only those that change no stored
// value and touch no file but the page's console. The event log goes to the console, a JSON object a line.
Module['arguments'] = (function () {
  var args = ['--profile-dir', laneRunnerProfileFolder];
  var query = new URLSearchParams(window.location.search);
  if (query.has('events')) args.push('--events', '/dev/stdout');
  if (query.has('autoplay')) args.push('--autoplay');
  var numbers = { seed: /^\d{1,9}$/, quality: /^[0-5]$/ };
  Object.keys(numbers).forEach(function (name) {
    var value = query.get(name);
    if (value !== null && numbers[name].test(value)) args.push('--' + name, value);
  });
  return args;
})();

Module['laneRunner'] = (function () {
  var state = {
    saves: 0,
    saveFailures: 0,
    lastSaveError: '',
    firstFrameMs: null,
  };
  var copying = false;
  var again = false;
  var waiting = [];

  function settle() {
    var done = waiting;
    waiting = [];
    done.forEach(function (resolve) { resolve(); });
  }

  // One copy at a time: IndexedDB's copy of the folder is made from the files as they are when it starts, so a
  // write that lands during a copy asks for one more.
  state.saveProfile = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) {
        state.saveFailures++;
        state.lastSaveError = String(error);
        console.error('lanerunner: cannot keep the profile in the browser\'s storage: ' + error);
      } else {
        state.saves++;
      }
      if (again) {
        again = false;
        state.saveProfile();
      } else {
        settle();
      }
    });
  };

  state.whenSaved = function () {
    if (!copying && !again) return Promise.resolve();
    return new Promise(function (resolve) { waiting.push(resolve); });
  };

  state.content = function () {
    var files = [];
    (function walk(folder) {
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = folder + '/' + name;
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) walk(path);
        else files.push({ path: path, size: stat.size });
      });
    })('/assets');
    return files.sort(function (a, b) { return a.path < b.path ? -1 : 1; });
  };
  return state;
})();

// Before main: the profile folder on IndexedDB, filled from what the browser kept.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  FS.mkdir(laneRunnerProfileFolder);
  FS.mount(IDBFS, {}, laneRunnerProfileFolder);
  addRunDependency('profile');
  FS.syncfs(true, function (error) {
    if (error) console.error('lanerunner: cannot read the profile from the browser\'s storage: ' + error);
    removeRunDependency('profile');
  });
}]);

// A tab going away copies once more, in case a write is still on its way.
window.addEventListener('pagehide', function () { Module['laneRunner'].saveProfile(); });
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module['laneRunner'].saveProfile();
});

// The game's sound device: the audio context SDL makes when the game opens it (Web Audio, its mixer called from
// the context's ScriptProcessorNode on this thread).
function laneRunnerAudioContext() {
  var sdl = Module['SDL2'];
  return sdl && sdl.audioContext;
}

// Browsers keep sound off until the player touches the page or presses a key: the context starts suspended and
// the game's mixer is not called, so every sound holds its place and the music that should be playing starts with
// the gesture. SDL asks Emscripten to resume the context on the first keydown, mousedown or touchstart, but a
// touchstart does not count as a gesture in Chrome, so a phone would stay silent: the context is resumed on each
// gesture that does count while it is not running (a phone's browser may also stop it on its own, as for a call).
['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
  window.addEventListener(type, function () {
    var context = laneRunnerAudioContext();
    if (context && context.state !== 'running' && context.state !== 'closed') context.resume();
  }, true);
});

// A hidden tab draws no frames, so the game hears that it went to the background only once it is shown again;
// its sound would play on meanwhile. The page holds the sound itself: the context is suspended while the tab is
// hidden (every sound stops where it is, as the desktop's background does) and resumed when it is shown, if it
// was running.
var laneRunnerHeldAudio = null;
document.addEventListener('visibilitychange', function () {
  var context = laneRunnerAudioContext();
  if (!context) return;
  if (document.visibilityState === 'hidden') {
    if (context.state === 'running') {
      laneRunnerHeldAudio = context;
      context.suspend();
    }
  } else if (laneRunnerHeldAudio === context) {
    laneRunnerHeldAudio = null;
    context.resume();
  }
});

// The game's first drawn frame (called by the game), in milliseconds since the page began to load: the load time
// the performance notes give.
Module['laneRunner'].frameDrawn = function () {
  if (Module['laneRunner'].firstFrameMs !== null) return;
  Module['laneRunner'].firstFrameMs = Math.round(performance.now());
  document.body.classList.add('running');
};

// Messages for the player: the loading state, and the game's own errors when it cannot start.
Module['setStatus'] = function (text) {
  var status = document.getElementById('status');
  if (status && !document.body.classList.contains('failed')) status.textContent = text || '';
};
Module['printErr'] = function (text) {
  console.error(text);
  if (/^lanerunner: /.test(text)) {
    var status = document.getElementById('status');
    if (status && !document.body.classList.contains('running')) {
      document.body.classList.add('failed');
      status.textContent = text;
    }
  }
};
