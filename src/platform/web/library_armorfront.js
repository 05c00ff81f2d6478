// The page's side of the browser build: fetches for FetchHttpClient, and keeping the data
// directory (mounted from IndexedDB by page_pre.js) in IndexedDB after each write.
mergeInto(LibraryManager.library, {
  armorfront_frame_cpu: function(stepMilliseconds, drawMilliseconds) {
    var times = Module['armorfrontFrameCpuMs'] = Module['armorfrontFrameCpuMs'] || [];
    times.push([stepMilliseconds, drawMilliseconds]);
    if (times.length > 240) times.shift();
  },

  // 1 on a page, 0 under Node (no document, no canvas).
  armorfront_on_page: function() { return typeof document !== 'undefined' ? 1 : 0; },

    $ArmorfrontFetches: {nextId: 1, requests: {}},

    armorfront_fetch_start__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_start: function(urlPointer, connectMs, totalMs, stallMs, maxBytes) {
        var url = UTF8ToString(urlPointer);
        var id = ArmorfrontFetches.nextId++;
        var request = {done: false, status: 0, body: new Uint8Array(0), error: ''};
        ArmorfrontFetches.requests[id] = request;
        if (typeof fetch !== 'function' || typeof AbortController !== 'function') {
            request.error = 'this JavaScript host has no fetch';
            request.done = true;
            return id;
        }
        var controller = new AbortController();
        request.controller = controller;
        var cause = '';
        var timers = [];
        var end = function(error) {
            if (request.done)
                return;
            request.error = error;
            request.done = true;
            timers.forEach(clearTimeout);
            if (error)
                controller.abort();
        };
        var cutOff = function(why) {
            return function() {
                cause = why;
                end(why);
            };
        };
        timers.push(setTimeout(cutOff('Operation timed out after ' + totalMs + ' milliseconds'), totalMs));
        var headersTimer = setTimeout(cutOff('no answer within ' + connectMs + ' milliseconds'), connectMs);
        timers.push(headersTimer);
        var stallTimer = null;
        var watchStall = function() {
            if (stallMs <= 0)
                return;
            if (stallTimer !== null)
                clearTimeout(stallTimer);
            stallTimer = setTimeout(
                cutOff('Operation too slow: nothing arrived in the last ' + stallMs / 1000 + ' seconds'),
                stallMs);
            timers.push(stallTimer);
        };
        watchStall();
        var origin = function(address) {
            var parsed = new URL(address, location.href);
            return parsed.protocol + '//' + parsed.host;
        };
        fetch(url, {signal: controller.signal, redirect: 'follow', cache: 'no-store'})
            .then(function(response) {
                clearTimeout(headersTimer);
                watchStall();
                request.status = response.status;
                if (response.redirected && origin(response.url) !== origin(url)) {
                    return end('redirect refused: ' + response.url);
                }
                var encoding = response.headers.get('Content-Encoding');
                if (encoding && encoding.toLowerCase() !== 'identity') {
                    return end('answer encoded as "' + encoding + '"; only unencoded text is taken');
                }
                var announced = Number(response.headers.get('Content-Length'));
                if (announced > maxBytes) {
                    return end('body larger than ' + maxBytes + ' bytes');
                }
                var reader = response.body.getReader();
                var parts = [];
                var received = 0;
                var pump = function() {
                    return reader.read().then(function(step) {
                        if (request.done)
                            return;
                        if (step.done) {
                            var body = new Uint8Array(received);
                            var at = 0;
                            parts.forEach(function(part) {
                                body.set(part, at);
                                at += part.length;
                            });
                            request.body = body;
                            return end('');
                        }
                        received += step.value.length;
                        if (received > maxBytes)
                            return end('body larger than ' + maxBytes + ' bytes');
                        parts.push(step.value);
                        watchStall();
                        return pump();
                    });
                };
                return pump();
            })
            .catch(function(error) { end(cause || String(error && error.message ? error.message : error)); });
        return id;
    },

    armorfront_fetch_done__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_done: function(id) {
        var request = ArmorfrontFetches.requests[id];
        return request && request.done ? 1 : 0;
    },

    armorfront_fetch_status__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_status: function(id) { return ArmorfrontFetches.requests[id].status; },

    armorfront_fetch_body_size__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_body_size: function(id) { return ArmorfrontFetches.requests[id].body.length; },

    armorfront_fetch_error_size__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_error_size: function(
        id) { return lengthBytesUTF8(ArmorfrontFetches.requests[id].error); },

    armorfront_fetch_copy_body__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_copy_body: function(id, out) { HEAPU8.set(ArmorfrontFetches.requests[id].body, out); },

    armorfront_fetch_copy_error__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_copy_error: function(id, out) {
        var error = ArmorfrontFetches.requests[id].error;
        stringToUTF8(error, out, lengthBytesUTF8(error) + 1);
    },

    armorfront_fetch_release__deps: ['$ArmorfrontFetches'],
    armorfront_fetch_release: function(id) {
        var request = ArmorfrontFetches.requests[id];
        if (request && !request.done && request.controller)
            request.controller.abort();
        delete ArmorfrontFetches.requests[id];
    },

    // One IndexedDB write at a time; writes asked for meanwhile are folded into one more.
    // SDL2's own script needs two helpers a program built with emscripten's SDL port would get:
    // one that resumes the page's AudioContext at the first touch (browsers start sound only
    // after a gesture) and dynCall, for its audio callback; they come in with this function,
    // which every program links.
    $ArmorfrontStore: {busy: false, again: false, written: 0},
    armorfront_persist_data__deps: ['$ArmorfrontStore', '$autoResumeAudioContext', '$dynCall'],
    armorfront_persist_data: function() {
        if (typeof IDBFS === 'undefined' || !Module['armorfrontDataMounted'])
            return;
        var store = ArmorfrontStore;
        if (store.busy) {
            store.again = true;
            return;
        }
        store.busy = true;
        FS.syncfs(false, function(error) {
            store.busy = false;
            if (error) {
                err('armorfront: the progress could not be kept in IndexedDB: ' + error);
            } else {
                store.written++;
                Module['armorfrontStoredWrites'] = store.written;
            }
            if (store.again) {
                store.again = false;
                _armorfront_persist_data();
            }
        });
    },
});
