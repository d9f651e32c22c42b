/** Where the backend's image proxy answers; a signed URL anywhere else is not fetched. */
export const IMAGE_PROXY_PATH = "/api/img-proxy";

/** Whether `signed` points at the backend's own image proxy (same origin, under its path). */
export function isBackendProxyUrl(signed: string, backendOrigin: string): boolean {
  try {
    const url = new URL(signed);
    const origin = new URL(backendOrigin).origin;
    const path = url.pathname;
    return (
      url.origin === origin &&
      !url.username &&
      !url.password &&
      (path === IMAGE_PROXY_PATH || path.startsWith(`${IMAGE_PROXY_PATH}/`))
    );
  } catch {
    return false;
  }
}
