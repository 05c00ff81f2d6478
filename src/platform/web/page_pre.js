// Runs before the game on the page: the data directory comes from IndexedDB before main()
// reads the settings, and the page's address gives the command line.
//   ?tables=URL   the tables from a table server (as --table-server URL)
//   ?seed=N       the random draws' seed (as --seed N)
//   ?log=1        the debug log on the browser's console (as --log)
var Module = typeof Module !== 'undefined' ? Module : {};
Module['arguments'] = Module['arguments'] || (function() {
                          var query = new URLSearchParams(location.search);
                          var args = [];
                          if (query.get('tables'))
                              args.push('--table-server', query.get('tables'));
                          if (query.get('seed'))
                              args.push('--seed', query.get('seed'));
                          if (query.get('log'))
                              args.push('--log');
                          return args;
                      })();
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
    // The path the game's web front end keeps its settings and statistics in.
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('armorfront-data');
    FS.syncfs(true, function(error) {
        if (error) {
            err('armorfront: the stored progress could not be read from IndexedDB: ' + error);
        }
        Module['armorfrontDataMounted'] = true;
        removeRunDependency('armorfront-data');
    });
});
