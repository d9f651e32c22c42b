import type { FakeAnswer } from "./fakeBackend";

/**
 * The fake backend's secure-send upload and image-proxy signing. Uploads are
 * kept as received, so a test can decrypt them with an independent tool.
 */
export class FakePrivacyRoutes {
  readonly uploads: Record<string, unknown>[] = [];
  readonly signed: string[] = [];

  constructor(private readonly origin: () => string) {}

  answer(key: string, body: Record<string, unknown>, signedIn: boolean): FakeAnswer | null {
    if (key !== "POST /api/secure-send" && key !== "POST /api/img-proxy/sign") return null;
    if (!signedIn) return { status: 401, body: { error: "unauthorized" } };
    if (key === "POST /api/secure-send") {
      this.uploads.push(body);
      return { status: 200, body: { id: `sec${this.uploads.length}` } };
    }
    const urls = Array.isArray(body.urls)
      ? body.urls.filter((url): url is string => typeof url === "string")
      : [];
    const signed = Object.fromEntries(
      urls.map((url) => {
        this.signed.push(url);
        return [url, `${this.origin()}/api/img-proxy/${this.signed.length}`];
      }),
    );
    return { status: 200, body: { signed, expiresAt: 4_102_444_800 } };
  }
}
