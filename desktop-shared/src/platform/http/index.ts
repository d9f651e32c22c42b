export { platformFetch } from "./platformFetch";
export { hostHttp } from "./hostHttp";
export type { HostBodyChunk, HostHttpRequest, HostResponseHead } from "./hostHttp";
