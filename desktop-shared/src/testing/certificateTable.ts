import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** How one server certificate is made: its subject, extensions, key and signer. */
export interface CertificateSpec {
  commonName: string;
  /** The subjectAltName extension ("DNS:a,IP:b"), or none at all. */
  altNames?: string;
  /** RSA key size; 2048 unless given. */
  keyBits?: number;
  /** The signature digest; sha256 unless given. */
  digest?: "sha256" | "sha1";
  /** Valid from now for this many days; -1 makes a certificate that has already expired. */
  days?: number;
  /** Signed by a second authority that the host is not told to trust. */
  untrusted?: boolean;
}

export interface IssuedCertificate {
  certPem: string;
  keyPem: string;
}

/** A trusted and an untrusted test authority, issuing server certificates on request with openssl. */
export interface CertificateTable {
  /** The trusted authority's certificate, for the harness's CORVANTA_HARNESS_EXTRA_CA. */
  caPem: string;
  issue(name: string, spec: CertificateSpec): IssuedCertificate;
  remove(): void;
}

export function makeCertificateTable(): CertificateTable {
  const dir = mkdtempSync(join(tmpdir(), "corvanta-certs-"));
  const path = (name: string): string => join(dir, name);
  const openssl = (...args: string[]): void => {
    execFileSync("openssl", args, { stdio: "pipe" });
  };
  for (const authority of ["trusted", "untrusted"]) {
    openssl(
      "req",
      "-x509",
      "-newkey",
      "rsa:2048",
      "-nodes",
      "-days",
      "2",
      "-subj",
      `/CN=Corvanta ${authority} test authority`,
      "-keyout",
      path(`${authority}.key`),
      "-out",
      path(`${authority}.pem`),
    );
  }
  // One key per size serves every certificate: key generation is the slow part.
  const keys = new Map<number, string>();
  const keyOf = (bits: number): string => {
    const existing = keys.get(bits);
    if (existing) return existing;
    const key = path(`rsa${bits}.key`);
    openssl("genrsa", "-out", key, String(bits));
    keys.set(bits, key);
    return key;
  };
  return {
    caPem: path("trusted.pem"),
    issue(name, spec) {
      const key = keyOf(spec.keyBits ?? 2048);
      const authority = spec.untrusted ? "untrusted" : "trusted";
      openssl("req", "-new", "-key", key, "-subj", `/CN=${spec.commonName}`, "-out", path(`${name}.csr`));
      writeFileSync(
        path(`${name}.ext`),
        spec.altNames === undefined ? "basicConstraints=CA:FALSE\n" : `subjectAltName=${spec.altNames}\n`,
      );
      openssl(
        "x509",
        "-req",
        "-in",
        path(`${name}.csr`),
        "-CA",
        path(`${authority}.pem`),
        "-CAkey",
        path(`${authority}.key`),
        "-CAcreateserial",
        `-${spec.digest ?? "sha256"}`,
        "-days",
        String(spec.days ?? 2),
        "-extfile",
        path(`${name}.ext`),
        "-out",
        path(`${name}.pem`),
      );
      return { certPem: path(`${name}.pem`), keyPem: key };
    },
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}
