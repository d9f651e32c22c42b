/** SHA-256 of no bytes: marks a remote image whose fetch returned nothing. */
export const EMPTY_BLOB_SHA = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
