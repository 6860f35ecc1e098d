"""scripts/web-serve: paths are URL-decoded before they are checked and looked up; a file's brotli
copy (name.br) is sent to browsers that accept brotli, gzip to the others."""
import gzip
import http.client
import os
import subprocess
import sys
import tempfile

script = sys.argv[1]
with tempfile.TemporaryDirectory() as root:
    with open(os.path.join(root, "index.html"), "w") as f:
        f.write("<p>site</p>")
    with open(os.path.join(root, "my file.txt"), "w") as f:
        f.write("spaced")
    wasm = b"\0asm" + bytes(range(256)) * 8
    with open(os.path.join(root, "index.0123456789ab.wasm"), "wb") as f:
        f.write(wasm)
    # Not real brotli: what matters is which of the two files is sent.
    with open(os.path.join(root, "index.0123456789ab.wasm.br"), "wb") as f:
        f.write(b"brotli copy")
    os.mkdir(os.path.join(root, "sub"))
    with open(os.path.join(root, "sub", "ü.txt"), "w") as f:
        f.write("umlaut")
    server = subprocess.Popen([sys.executable, script, "--port", "0", "--stop-after", "30", root],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().strip().rsplit(":", 1)[1].rstrip("/"))
        cases = [
            ("/my%20file.txt", 200, b"spaced"),
            ("/sub/%C3%BC.txt", 200, b"umlaut"),
            ("/%2e%2e/etc/passwd", 400, None),
            ("/sub%2f..%2f..%2fetc%2fpasswd", 400, None),
            ("/%ff.txt", 400, None),
            ("/no%20such.txt", 404, None),
        ]
        failures = []
        for path, status, body in cases:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            c.request("GET", path)
            r = c.getresponse()
            got = r.read()
            if r.status != status or (body is not None and got != body):
                failures.append(f"{path}: {r.status} {got[:40]!r}, expected {status} {body!r}")
            c.close()
        # Accept-Encoding: the Content-Encoding expected and how to get the file back from the body.
        encodings = [
            ("gzip, deflate, br, zstd", "br", lambda b: wasm if b == b"brotli copy" else b),
            ("gzip;q=1.0, br;q=0.9", "br", lambda b: wasm if b == b"brotli copy" else b),
            ("gzip, deflate", "gzip", gzip.decompress),
            ("", None, lambda b: b),
        ]
        for accept, encoding, decode in encodings:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            c.request("GET", "/index.0123456789ab.wasm", headers={"Accept-Encoding": accept} if accept else {})
            r = c.getresponse()
            got = r.read()
            if r.status != 200 or r.getheader("Content-Encoding") != encoding or decode(got) != wasm:
                failures.append(f"Accept-Encoding {accept!r}: {r.status} {r.getheader('Content-Encoding')} {got[:20]!r}")
            if r.getheader("Content-Type") != "application/wasm" or "Accept-Encoding" not in r.getheader("Vary", ""):
                failures.append(f"Accept-Encoding {accept!r}: type {r.getheader('Content-Type')}, vary {r.getheader('Vary')}")
            c.close()
    finally:
        server.terminate()
        server.wait(10)
    if failures:
        sys.exit("\n".join(failures))
    print("ok")
