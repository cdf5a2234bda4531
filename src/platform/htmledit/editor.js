// Runs in the application's own script world of the HTML editing control's
// page (the page's own scripts stay off): makes the document editable and
// keeps the control's copy of the document's state current.
(function () {
    'use strict';
    if (window.vvEditor)
        return;

    // Commands whose state the control answers; "copy", "cut", "paste",
    // "selectAll" and "find" are the page's own actions and answered here.
    const stateNames = ['bold', 'italic', 'underline', 'insertOrderedList',
        'insertUnorderedList', 'indent', 'outdent', 'justifyLeft', 'justifyCenter',
        'justifyRight', 'foreColor', 'fontName', 'fontSize', 'delete', 'undo', 'redo',
        'createLink', 'insertImage'];
    // Our own test of the selection for a value that differs inside it.
    const mixedTests = {
        bold: el => parseInt(getComputedStyle(el).fontWeight, 10) >= 600,
        italic: el => getComputedStyle(el).fontStyle !== 'normal',
        underline: el => {
            for (let e = el; e && e !== document.documentElement; e = e.parentElement) {
                if (getComputedStyle(e).textDecorationLine.includes('underline'))
                    return true;
            }
            return false;
        },
        fontName: el => getComputedStyle(el).fontFamily,
        fontSize: el => getComputedStyle(el).fontSize,
    };
    const skippedTextParents = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE']);

    let host = null;
    let dirty = false;
    let contentChanged = true;
    let serial = 0;

    function selectionRange() {
        const selection = window.getSelection();
        if (selection.rangeCount > 0)
            return selection.getRangeAt(0);
        const range = document.createRange();
        range.setStart(document.body || document.documentElement, 0);
        range.collapse(true);
        return range;
    }

    function selectedTextNodes(range) {
        if (range.collapsed)
            return [];
        const root = range.commonAncestorContainer;
        if (root.nodeType === Node.TEXT_NODE)
            return [root];
        const nodes = [];
        const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
        while (walker.nextNode()) {
            const node = walker.currentNode;
            if (!range.intersectsNode(node) || node.data.trim() === '')
                continue;
            if (node === range.endContainer && range.endOffset === 0)
                continue;
            if (node === range.startContainer && range.startOffset >= node.length)
                continue;
            nodes.push(node);
        }
        return nodes;
    }

    function commandState(name) {
        try {
            if (!document.queryCommandSupported(name))
                return 0;
            if (!document.queryCommandEnabled(name))
                return 1;
            return document.queryCommandState(name) ? 7 : 3;
        } catch (e) {
            return 0;
        }
    }

    function states() {
        const result = {};
        for (const name of stateNames)
            result[name] = commandState(name);
        const range = selectionRange();
        const nodes = selectedTextNodes(range);
        for (const name in mixedTests) {
            if (result[name] < 3 || nodes.length < 2)
                continue;
            const values = new Set(nodes.map(node => mixedTests[name](node.parentElement)));
            if (values.size > 1)
                result[name] = 11;
        }
        const selection = window.getSelection();
        const hasSelection = selection.rangeCount > 0 && !selection.isCollapsed;
        result.copy = hasSelection ? 3 : 1;
        result.cut = hasSelection ? 3 : 1;
        result.paste = 3;
        result.selectAll = 3;
        result.find = 3;
        return result;
    }

    function doctypeText() {
        const doctype = document.doctype;
        if (!doctype)
            return '';
        let text = '<!DOCTYPE ' + doctype.name;
        if (doctype.publicId)
            text += ' PUBLIC "' + doctype.publicId + '"';
        if (doctype.systemId)
            text += (doctype.publicId ? '' : ' SYSTEM') + ' "' + doctype.systemId + '"';
        return text + '>\n';
    }

    function fontName() {
        return String(document.queryCommandValue('fontName') || '').replace(/^["']|["']$/g, '');
    }

    function snapshot() {
        const state = {
            generation: vvGeneration,
            serial: ++serial,
            dirty: dirty,
            states: states(),
            fontName: fontName(),
            fontSize: parseInt(document.queryCommandValue('fontSize'), 10) || 0,
            characterSet: document.characterSet,
        };
        if (contentChanged) {
            state.html = doctypeText() + document.documentElement.outerHTML;
            state.text = document.body ? document.body.innerText : '';
            contentChanged = false;
        }
        return state;
    }

    function changed() {
        dirty = true;
        contentChanged = true;
    }

    function report() {
        if (host)
            host.report(snapshot());
    }

    function bodyTextNodes() {
        const nodes = [];
        if (!document.body)
            return nodes;
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
            acceptNode: node => skippedTextParents.has(node.parentElement.tagName)
                ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
        });
        while (walker.nextNode())
            nodes.push(walker.currentNode);
        return nodes;
    }

    function placeCaretAfter(node) {
        const range = document.createRange();
        range.setStartAfter(node);
        range.collapse(true);
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
    }

    window.vvEditor = {
        snapshot: snapshot,
        exec(name, value) {
            document.execCommand(name, false, value);
            return snapshot();
        },
        find(text) {
            const found = window.find(text, false, false, true);
            const state = snapshot();
            state.found = found;
            return state;
        },
        // The HTML as given, parsed at the selection: not the browser's paste.
        pasteHTML(html) {
            const range = selectionRange();
            range.deleteContents();
            const fragment = range.createContextualFragment(html);
            const last = fragment.lastChild;
            range.insertNode(fragment);
            if (last)
                placeCaretAfter(last);
            changed();
            return snapshot();
        },
        insertText(text) {
            const range = selectionRange();
            range.deleteContents();
            const node = document.createTextNode(text);
            range.insertNode(node);
            placeCaretAfter(node);
            changed();
            return snapshot();
        },
        collapseToStart() {
            if (document.body)
                window.getSelection().collapse(document.body, 0);
            return snapshot();
        },
        setBodyText(text) {
            if (document.body)
                document.body.innerText = text;
            changed();
            return snapshot();
        },
        bodyTextNodes() {
            return bodyTextNodes().map(node => node.data);
        },
        setBodyTextNodes(texts) {
            const nodes = bodyTextNodes();
            for (let i = 0; i < nodes.length && i < texts.length; ++i) {
                if (nodes[i].data !== texts[i]) {
                    nodes[i].data = texts[i];
                    changed();
                }
            }
            return snapshot();
        },
        markSaved() {
            dirty = false;
            return snapshot();
        },
    };

    document.designMode = 'on';
    // Font tags, as the editors' messages have always carried them.
    document.execCommand('styleWithCSS', false, false);
    document.addEventListener('input', () => { changed(); report(); });
    document.addEventListener('selectionchange', report);
    document.addEventListener('mousedown', () => { if (host) host.mouseDown(); });

    new QWebChannel(qt.webChannelTransport, channel => {
        host = channel.objects.host;
        contentChanged = true;
        // A loaded document has its caret at the start of the body, as an
        // editor's document has before the user clicks into it: the format
        // commands and the font at the caret answer from there.
        if (document.body && window.getSelection().rangeCount === 0)
            window.getSelection().collapse(document.body, 0);
        host.documentReady(snapshot());
    });
})();
