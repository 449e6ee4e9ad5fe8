/*
 * Names every GDAL function the program may call in one list, TREKORA_GDAL_FUNCTIONS, which takes
 * a macro and applies it to each name. That list expands here into the Functions table and in the
 * loader into one resolve step per name, so the members and the resolved names stay the same set.
 * The GDAL headers are included only for their declarations, whose types the table borrows.
 * Callers for whom GDAL is optional check available first; others call functions and let it throw,
 * then call through the returned pointers for the rest of the process.
 */
#pragma once

// GDAL is loaded the first time a feature class or GeoPackage is touched,
// not when the program starts: linking it would map some hundred and fifty
// libraries into every run, quiet tasks and convert included, for work most
// runs never do. The GDAL headers give the functions' types; the calls go
// through the pointers below (see GdalCalls.h).
#include <QString>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace trekora::hosts::gdal_library {

// Every GDAL function the program calls.
#define TREKORA_GDAL_FUNCTIONS(X)                                                                  \
    X(CPLErrorReset)                                                                               \
    X(CPLGetLastErrorMsg)                                                                          \
    X(CPLGetLastErrorType)                                                                         \
    X(CPLPopErrorHandler)                                                                          \
    X(CPLPushErrorHandler)                                                                         \
    X(CPLQuietErrorHandler)                                                                        \
    X(GDALAllRegister)                                                                             \
    X(GDALClose)                                                                                   \
    X(GDALDatasetCommitTransaction)                                                                \
    X(GDALDatasetExecuteSQL)                                                                       \
    X(GDALDatasetGetLayer)                                                                         \
    X(GDALDatasetGetLayerByName)                                                                   \
    X(GDALDatasetGetLayerCount)                                                                    \
    X(GDALDatasetReleaseResultSet)                                                                 \
    X(GDALDatasetRollbackTransaction)                                                              \
    X(GDALDatasetStartTransaction)                                                                 \
    X(GDALOpenEx)                                                                                  \
    X(OCTDestroyCoordinateTransformation)                                                          \
    X(OCTNewCoordinateTransformation)                                                              \
    X(OGR_FD_GetFieldCount)                                                                        \
    X(OGR_FD_GetFieldDefn)                                                                         \
    X(OGR_FD_GetFieldIndex)                                                                        \
    X(OGR_F_Create)                                                                                \
    X(OGR_F_Destroy)                                                                               \
    X(OGR_F_GetFieldAsDouble)                                                                      \
    X(OGR_F_GetFieldAsInteger)                                                                     \
    X(OGR_F_GetFieldAsInteger64)                                                                   \
    X(OGR_F_GetFieldAsString)                                                                      \
    X(OGR_F_GetGeometryRef)                                                                        \
    X(OGR_F_IsFieldSetAndNotNull)                                                                  \
    X(OGR_F_SetFieldDouble)                                                                        \
    X(OGR_F_SetFieldString)                                                                        \
    X(OGR_F_SetGeometryDirectly)                                                                   \
    X(OGR_Fld_Create)                                                                              \
    X(OGR_Fld_Destroy)                                                                             \
    X(OGR_Fld_GetNameRef)                                                                          \
    X(OGR_Fld_GetPrecision)                                                                        \
    X(OGR_Fld_GetType)                                                                             \
    X(OGR_Fld_GetWidth)                                                                            \
    X(OGR_Fld_SetPrecision)                                                                        \
    X(OGR_Fld_SetWidth)                                                                            \
    X(OGR_GT_Flatten)                                                                              \
    X(OGR_G_AddGeometryDirectly)                                                                   \
    X(OGR_G_AddPoint_2D)                                                                           \
    X(OGR_G_Clone)                                                                                 \
    X(OGR_G_CreateGeometry)                                                                        \
    X(OGR_G_DestroyGeometry)                                                                       \
    X(OGR_G_ForceTo)                                                                               \
    X(OGR_G_GetGeometryCount)                                                                      \
    X(OGR_G_GetGeometryRef)                                                                        \
    X(OGR_G_GetGeometryType)                                                                       \
    X(OGR_G_GetPointCount)                                                                         \
    X(OGR_G_GetX)                                                                                  \
    X(OGR_G_GetY)                                                                                  \
    X(OGR_G_IsEmpty)                                                                               \
    X(OGR_G_SetPoint_2D)                                                                           \
    X(OGR_G_Transform)                                                                             \
    X(OGR_L_CommitTransaction)                                                                     \
    X(OGR_L_CreateFeature)                                                                         \
    X(OGR_L_CreateField)                                                                           \
    X(OGR_L_GetFeatureCount)                                                                       \
    X(OGR_L_GetGeomType)                                                                           \
    X(OGR_L_GetGeometryColumn)                                                                     \
    X(OGR_L_GetLayerDefn)                                                                          \
    X(OGR_L_GetName)                                                                               \
    X(OGR_L_GetNextFeature)                                                                        \
    X(OGR_L_GetSpatialRef)                                                                         \
    X(OGR_L_ResetReading)                                                                          \
    X(OGR_L_RollbackTransaction)                                                                   \
    X(OGR_L_SetFeature)                                                                            \
    X(OGR_L_StartTransaction)                                                                      \
    X(OSRAutoIdentifyEPSG)                                                                         \
    X(OSRClone)                                                                                    \
    X(OSRExportToProj4)                                                                            \
    X(OSRExportToWkt)                                                                              \
    X(OSRGetAuthorityCode)                                                                         \
    X(OSRGetAuthorityName)                                                                         \
    X(OSRGetInvFlattening)                                                                         \
    X(OSRGetLinearUnits)                                                                           \
    X(OSRGetName)                                                                                  \
    X(OSRGetSemiMajor)                                                                             \
    X(OSRIsGeographic)                                                                             \
    X(OSRIsProjected)                                                                              \
    X(OSRNewSpatialReference)                                                                      \
    X(OSRRelease)                                                                                  \
    X(OSRSetAxisMappingStrategy)                                                                   \
    X(OSRSetFromUserInput)                                                                         \
    X(VSIFree)

// Holds one pointer per listed name, each null until the loader fills it from the shared library.
// Members carry exactly the GDAL function names, so a call reads as functions().GDALOpenEx(...). A
// single instance is built once and shared. If any name is not found, the load counts as failed
// and functions() throws, so every pointer reached through functions() is set.
struct Functions {
// Takes each pointer's type from the declaration in the included GDAL headers. A listed name those
// headers lack will not compile, and a signature change there changes the member with no edit
// here. The loader looks the symbol up in the library under this same spelling.
#define TREKORA_GDAL_POINTER(name) decltype(&::name) name = nullptr;
    // Adding a GDAL call means adding its name to the list above. This expansion then gives it a
    // member, and the loader resolves it and fails the whole load when the library lacks it.
    TREKORA_GDAL_FUNCTIONS(TREKORA_GDAL_POINTER)
#undef TREKORA_GDAL_POINTER
};

// Loads GDAL once; false with the reason when the library or one of its
// functions cannot be found.
bool available(QString* reason = nullptr);

// The functions; throws a MapError (kWorkspace, source "GDAL") when GDAL
// cannot be loaded.
const Functions& functions();

} // namespace trekora::hosts::gdal_library
