import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export interface TestAuthority {
  /** The authority's own certificate (PEM), for whoever is to trust it. */
  caPath: string;
  /** A server key and the certificate the authority signed for it. */
  key: Buffer;
  cert: Buffer;
}

/**
 * Makes a test authority in `dir` and a server certificate it signed for
 * `subjectAltName` (such as "DNS:api.example" or "IP:127.0.0.1").
 */
export function makeTestAuthority(dir: string, commonName: string, subjectAltName: string): TestAuthority {
  const run = (args: string[]) => execFileSync("openssl", args, { cwd: dir, stdio: "ignore" });
  run(
    ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2"]
      .concat(["-subj", "/CN=Corvanta Test Authority", "-addext", "basicConstraints=critical,CA:TRUE"])
      .concat(["-addext", "keyUsage=critical,keyCertSign,cRLSign"]),
  );
  run(
    ["req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr"].concat([
      "-subj",
      `/CN=${commonName}`,
    ]),
  );
  writeFileSync(
    join(dir, "server.ext"),
    `subjectAltName=${subjectAltName}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`,
  );
  run(
    ["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial"].concat([
      "-out",
      "server.pem",
      "-days",
      "2",
      "-extfile",
      "server.ext",
    ]),
  );
  return {
    caPath: join(dir, "ca.pem"),
    key: readFileSync(join(dir, "server.key")),
    cert: readFileSync(join(dir, "server.pem")),
  };
}
