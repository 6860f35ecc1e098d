"""scripts/web-serve: paths are URL-decoded before they are checked and looked up."""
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
    finally:
        server.terminate()
        server.wait(10)
    if failures:
        sys.exit("\n".join(failures))
    print("ok")
