/** Whether a browser build asks for the password on every start; no platform here provides one. */
export interface WebPersistencePolicyProvider {
  getAskPasswordEveryTime(): boolean;
  setAskPasswordEveryTime(value: boolean): void;
  subscribe(listener: (value: boolean) => void): () => void;
}

let provider: WebPersistencePolicyProvider | null = null;

export function registerWebPersistencePolicyProvider(next: WebPersistencePolicyProvider | null): void {
  provider = next;
}

export function hasWebPersistencePolicyProvider(): boolean {
  return provider !== null;
}

export function getWebAskPasswordEveryTime(): boolean {
  return provider?.getAskPasswordEveryTime() ?? false;
}

export function setWebAskPasswordEveryTime(value: boolean): void {
  provider?.setAskPasswordEveryTime(value);
}

export function subscribeWebAskPasswordEveryTime(listener: (value: boolean) => void): () => void {
  return provider?.subscribe(listener) ?? (() => undefined);
}
