"""A real studio process for the tests: started with its arguments, its
address read from the one line it prints, stopped with a signal."""

import os
import re
import select
import signal
import socket
import subprocess
import time

LINE = re.compile(r"^studio: http://([0-9.]+):(\d+)/\?token=([0-9a-f]{64})$")


class Studio:
    def __init__(self, tool, *args, cwd=None, start_timeout=240):
        self.process = subprocess.Popen(
            [tool, "--studio", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, text=True)
        self.first_line = self._read_line(start_timeout)
        match = LINE.match(self.first_line)
        if not match:
            err = self.process.stderr.read() if self.process.poll() is not None else ""
            raise AssertionError(f"unexpected first line {self.first_line!r}; stderr: {err!r}")
        self.address = match.group(1)
        self.port = int(match.group(2))
        self.token = match.group(3)
        self.authority = f"{self.address}:{self.port}"
        self.url = f"http://{self.authority}/?token={self.token}"
        self.cookie = f"ravelline_studio_{self.port}={self.token}"

    def _read_line(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], 1)
            if ready:
                return self.process.stdout.readline().rstrip("\n")
            if self.process.poll() is not None:
                break
        return ""

    def stop(self, sig=signal.SIGTERM, timeout=120):
        """Sends `sig`; returns the exit code and what it printed after the first line."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        out, err = self.process.communicate(timeout=timeout)
        return self.process.returncode, out, err

    def raw(self, data, timeout=60):
        """Sends raw bytes on a fresh connection; returns everything the server answered."""
        with socket.create_connection((self.address, self.port), timeout=timeout) as conn:
            try:
                conn.sendall(data)
            except (BrokenPipeError, ConnectionResetError):
                pass  # refused before all of it was read
            answer = b""
            while not whole_response(answer):
                try:
                    chunk = conn.recv(65536)
                except (ConnectionResetError, TimeoutError, socket.timeout):
                    break
                if not chunk:
                    break
                answer += chunk
        return answer

    def request(self, method, path, headers=None, body=b"", host=None, cookie=True):
        """One HTTP/1.1 request; returns (status, headers dict in lower case, body bytes)."""
        lines = [f"{method} {path} HTTP/1.1", f"Host: {host if host is not None else self.authority}",
                 "Connection: close"]
        if cookie:
            lines.append(f"Cookie: {self.cookie}")
        for name, value in (headers or {}).items():
            lines.append(f"{name}: {value}")
        if body or method == "POST":
            lines.append(f"Content-Length: {len(body)}")
        answer = self.raw(("\r\n".join(lines) + "\r\n\r\n").encode() + body)
        return parse_response(answer)


def whole_response(answer):
    """Whether `answer` holds a whole response: its head and the body its Content-Length says."""
    head, found, body = answer.partition(b"\r\n\r\n")
    if not found:
        return False
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            return len(body) >= int(value.strip())
        if name.strip().lower() == b"transfer-encoding":
            return body.endswith(b"0\r\n\r\n")
    return False  # read to the end


def parse_response(answer):
    if not answer:
        return None, {}, b""
    head, _, body = answer.partition(b"\r\n\r\n")
    head_lines = head.decode("latin-1").split("\r\n")
    status = int(head_lines[0].split(" ")[1])
    headers = {}
    for line in head_lines[1:]:
        name, _, value = line.partition(":")
        headers.setdefault(name.strip().lower(), []).append(value.strip())
    if "chunked" in ",".join(headers.get("transfer-encoding", [])):
        body = dechunk(body)
    return status, headers, body


def dechunk(body):
    out = b""
    while body:
        size_line, _, rest = body.partition(b"\r\n")
        size = int(size_line.split(b";")[0], 16)
        if size == 0:
            break
        out += rest[:size]
        body = rest[size + 2:]
    return out


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def tool_path():
    return os.path.abspath(os.environ.get("RAVELLINE_RENDER_TOOL", ""))
